#pragma once

// Reading the stand-in's XML answers in its tests.

#include <string>
#include <vector>

namespace tenmori::fake {

// The text of the first element `tag` of an answer ("" when missing).
inline std::string elementOf(const std::string& xml, const std::string& tag) {
    const size_t open = xml.find("<" + tag + ">");
    if (open == std::string::npos) return "";
    const size_t start = open + tag.size() + 2;
    return xml.substr(start, xml.find("</" + tag + ">", start) - start);
}

// Every `tag` element's text, in order.
inline std::vector<std::string> elementsOf(const std::string& xml, const std::string& tag) {
    std::vector<std::string> found;
    const std::string open = "<" + tag + ">";
    for (size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1)) {
        found.push_back(elementOf(xml.substr(at), tag));
    }
    return found;
}

}  // namespace tenmori::fake
