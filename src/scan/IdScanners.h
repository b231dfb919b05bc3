#pragma once

// Scanners of replies that carry an id or a few values for the caller (new
// folders, uploads, backup runs, office documents), the account's tag list
// and the preview pages of a stored file.

#include <string>

namespace tenmori {

class ErrorInfo;
class HistoryData;
class PageList;
class TagList;

// The "<file_id>" of the default backup folder, cut to an id (32 bytes).
// 0; 9005 (logged) for a null id or body; 9003 (logged, the id left as it was) when the
// reply holds no id. `errorInfo` is not used.
int parseSetUploadFolderXml(std::string* folderId, const char* body, ErrorInfo* errorInfo = nullptr);

// The "<file_id>" of a created folder; results as parseSetUploadFolderXml.
int parseFolderXml(std::string* folderId, const char* body);

// The "<file_id>" of an uploaded file ("" when the reply holds none). 0;
// 9005 (logged).
int parseUploadXml(std::string* fileId, const char* body);

// The "<autobackup_id>" of a started backup run, cut to an id. 0; 9005;
// 9003 (logged, the id left as it was) when the reply holds no id.
int parseAutobackupStartXml(std::string* autobackupId, const char* body);

// The "<file_id>" of a new office document, cut to an id. 0; 9005; 9003
// (logged, the id left as it was) when the reply holds no id.
int parseNewOfficeFileXml(std::string* fileId, const char* body);

// The edit link (1,024 bytes at most), the nickname of the user editing
// (768 bytes at most) and the re-edit number; each is left as it was when its
// element is missing or empty. 0; 9005 when any argument is null.
int parseEditOfficeFileXml(std::string* editUrl, std::string* nickname, int* reEdit, const char* body);

// The account's tags: name and last use time (14 digits), in reply order.
// 0; 9005; the code of a failed append.
int parseTagListXml(TagList* tagList, const char* body);

// The closing reply of an automatic backup run into the caller's run record:
// ids, destination, status and reason always; start and end time, source
// folder, file count and size only where the record holds none yet.
// 0, or 9005.
int parseAutobackupEndXml(HistoryData* history, const char* body);

// The preview pages: page number and the image bytes of each page announced
// by "<pages count="; *nextPage is 1 when "<next_page>" is exactly "1", else
// 0. 0; 9005; 9004 (logged; *nextPage untouched); a failed append's code.
int parsePreviewListXml(PageList* pageList, char* nextPage, const char* body);

}  // namespace tenmori
