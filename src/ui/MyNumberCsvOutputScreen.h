#pragma once

#include <string>
#include <vector>

namespace tenmori {

// What the application hands the MyNumber CSV output screen besides what
// every window controller takes. The screen's window controller implements
// it; the application makes the screen through the factory the executable
// registers. GUI thread only.
class MyNumberCsvOutputScreen {
public:
    virtual ~MyNumberCsvOutputScreen() = default;

    // The id entries to output ("<id>,1" an employee, "<id>,2" a family
    // member), kept as a copy.
    virtual void setUserIdList(const std::vector<std::string>& userIdList) = 0;
    // The number of targets of an output of every employee.
    virtual void setTargetCnt(int targetCnt) = 0;
};

}  // namespace tenmori
