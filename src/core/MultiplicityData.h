#pragma once

namespace tenmori {

// The number of parallel transfers the service allows (0 until set; the
// workers store 1 when the server file cannot be read).
class MultiplicityData {
public:
    void setMultiplicity(int count) { multiplicity_ = count; }
    int getMultiplicity() const { return multiplicity_; }
    // The count to run transfers with: never below 1.
    int getTransferCount() const { return multiplicity_ < 1 ? 1 : multiplicity_; }
    // 9005 for a null source.
    int copy(const MultiplicityData* source);
    void clear() { multiplicity_ = 0; }

private:
    int multiplicity_ = 0;
};

}  // namespace tenmori
