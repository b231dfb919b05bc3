#pragma once

#include <cstdint>

#include "core/RecordText.h"

namespace tenmori {

// A stored earlier version of a file.
class GenerationData {
public:
    // Date-time of the generation, digits only.
    void setTargetDate(const char* text) { targetDate_.set(text); }
    const char* getTargetDate() const { return targetDate_.get(); }
    void setGenerationNumber(const char* text) { generationNumber_.set(text); }
    const char* getGenerationNumber() const { return generationNumber_.get(); }
    void setFileSize(int64_t size) { fileSize_ = size; }
    int64_t getFileSize() const { return fileSize_; }

    // Copies both texts and the size; 9005 for a null source.
    int copy(const GenerationData* source);
    void clear();

private:
    Text targetDate_;
    Text generationNumber_;
    int64_t fileSize_ = 0;
};

}  // namespace tenmori
