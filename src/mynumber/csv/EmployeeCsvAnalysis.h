#pragma once

#include <string>

namespace tenmori::employee_csv {

// What reading an employee CSV file before its import found.
struct CsvAnalysis {
    // 0; 1106 when the file cannot be read or is neither UTF-8 nor
    // Shift-JIS (windows-31j) text; 3335 when it holds nothing but white
    // space and line breaks.
    int code = 0;
    // The lines that hold anything (CR LF counts as one break, a lone CR
    // does not break, empty lines are not counted); 0 when unreadable.
    int lineCount = 0;
    bool shiftJis = false;  // the text was read as Shift-JIS
};

// Reads the file once as a stream, in pieces: the text check and the line
// count in the same pass (a second pass as Shift-JIS only when the bytes
// are not UTF-8). Never holds the whole file. Worker thread.
CsvAnalysis analyzeCSV(const std::string& path);

}  // namespace tenmori::employee_csv
