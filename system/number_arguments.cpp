#include "system/number_arguments.h"

#include <algorithm>
#include <utility>

bool ParseWholeNumber(const std::string& text, int low, int high, int* value) {
    // Nine digits stay below 2^31, so the sum cannot overflow.
    if (text.empty() || text.size() > 9) return false;
    long parsed = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        parsed = parsed * 10 + (c - '0');
    }
    if (parsed < low || parsed > high) return false;
    *value = static_cast<int>(parsed);
    return true;
}

bool ParseNumberPair(const std::string& text, char separator, int low, int high, int* first, int* second) {
    const size_t at = text.find(separator);
    if (at == std::string::npos) return false;
    int a = 0, b = 0;
    if (!ParseWholeNumber(text.substr(0, at), low, high, &a) ||
        !ParseWholeNumber(text.substr(at + 1), low, high, &b)) {
        return false;
    }
    *first = a;
    *second = b;
    return true;
}

bool ParseNumberList(const std::string& text, int low, int high, std::vector<int>* numbers) {
    std::vector<int> list;
    size_t at = 0;
    for (;;) {
        const size_t comma = text.find(',', at);
        const size_t length = comma == std::string::npos ? std::string::npos : comma - at;
        int number = 0;
        if (!ParseWholeNumber(text.substr(at, length), low, high, &number)) return false;
        list.push_back(number);
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    *numbers = std::move(list);
    return true;
}
