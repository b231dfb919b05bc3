#pragma once

// Small builders for reply bodies in the scanner tests.

#include <initializer_list>
#include <string>
#include <utility>

namespace tenmori::test {

// "<name>value</name>"
inline std::string el(const std::string& name, const std::string& value) {
    return "<" + name + ">" + value + "</" + name + ">";
}

// The elements of `pairs` in order.
inline std::string els(std::initializer_list<std::pair<std::string, std::string>> pairs) {
    std::string out;
    for (const auto& [name, value] : pairs) out += el(name, value);
    return out;
}

}  // namespace tenmori::test
