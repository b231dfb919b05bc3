#pragma once

#include <string>
#include <unordered_set>

#include "core/NoticeData.h"
#include "core/ReadNoticeData.h"
#include "core/RecordList.h"

namespace tenmori {

// The notices of the latest fetch for one account, with the read marks the
// user has given, kept in "QVDReadNotice.dat" of the account's folder.
//
// The file: a 4-byte big-endian count N, then N records of a 4-byte
// big-endian length and the bytes of the notice id, a 4-byte length and the
// bytes of the read date; texts are UTF-8 without a NUL.
class NoticeList {
public:
    static constexpr const char* kFileName = "QVDReadNotice.dat";
    // The longest text a read mark holds in the file.
    static constexpr size_t kMaxTextBytes = 4096;

    // `userId`: the account id whose folder holds the file (at most 32 bytes
    // are kept). No notices, no read marks, first fetch true.
    explicit NoticeList(const char* userId);
    NoticeList(const NoticeList&) = delete;
    NoticeList& operator=(const NoticeList&) = delete;

    const char* getUserId() const { return userId_.c_str(); }

    // Appends a copy: 0, 9005 for null, 9004 (logged) when memory runs out.
    int addNoticeData(const NoticeData* notice);
    int getNoticeDataCount() const { return notices_.getCount(); }
    // The notice at `index`; null outside 0..count-1.
    NoticeData* getNoticeData(int index) const { return notices_.getItem(index); }
    // Removes the notices; the read marks stay.
    void clearNoticeData() { notices_.clearItems(); }

    int addReadNoticeData(const ReadNoticeData* mark);
    int getReadNoticeDataCount() const { return readMarks_.getCount(); }
    // The read mark at `index`; null outside 0..count-1.
    const ReadNoticeData* getReadNoticeData(int index) const { return readMarks_.getItem(index); }
    void clearReadNoticeData();

    bool getFirstFetch() const { return firstFetch_; }
    void setFirstFetch(bool flag) { firstFetch_ = flag; }

    // Whether a read mark with exactly this id exists (false for null).
    bool isReadNotice(const char* noticeId) const;

    // Marks a notice read with the current local time and saves the file.
    // 9005 for a null or empty id; 0 without writing when it is marked
    // already; the add failure; the result of `save`. A failed save leaves
    // the new mark in the list.
    int setReadNotice(const char* noticeId);

    // Writes "<folder>/<user id>/QVDReadNotice.dat" for location 1 (the
    // executable folder) or 2 (the data folder, made with `create`, together with
    // the account folder). 0; 9005 for a null buffer or a user id that cannot
    // name a folder; the folder code; 1099 when the account folder cannot be
    // made. The buffer is emptied on failure.
    int getFilepath(std::string* buffer, int location, bool create) const;

    // Appends the read marks of the file (the executable folder's when it is
    // there, else the data folder's; an ".old" left by an interrupted save
    // when the file itself is missing). 0, also when there is no file; the
    // path codes; 1091 when the file cannot be opened; 1092 when the file is
    // damaged (a count or length the file cannot hold, a text over 4096
    // bytes): the marks read before the damage are kept.
    int load();

    // Writes every read mark, in the order of the list, with the atomic safe
    // save. 0, the path codes or the save's codes (1091, 1093, 1094, 1108).
    int save() const;

private:
    std::string userId_;
    RecordList<NoticeData> notices_;
    RecordList<ReadNoticeData> readMarks_;
    std::unordered_set<std::string> readIds_;
    bool firstFetch_ = true;
};

}  // namespace tenmori
