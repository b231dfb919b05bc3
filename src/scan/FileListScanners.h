#pragma once

// Scanners of the storage listing, the file detail and the preview image of
// the file-information reply.

namespace tenmori {

class BinaryData;
class FileData;
class FileList;

// One page of a folder listing or a search result: "<parent_view_only>",
// then one item per announced folder and then per announced file, appended
// to `fileList`. 0; 9005 for a null argument; 9004 (logged) when memory runs
// out; the code of a failed append (the items appended before stay).
int parseFileListXml(FileList* fileList, const char* body);

// The detail of one file or folder into `fileData`, with its tags (added
// after those it holds) and its generations (replacing those it holds).
// 0; 9005; 9004 (logged); the code of a failed tag or generation add.
int parseFileDetailXml(FileData* fileData, const char* body);

// The preview image of a file-information reply ("<preview base64=\"true\">"),
// decoded into `image`; a reply without a non-empty preview leaves `image` as
// it was. 0; 9005; 9004 (logged).
int parseFileImageXml(BinaryData* image, const char* body);

}  // namespace tenmori
