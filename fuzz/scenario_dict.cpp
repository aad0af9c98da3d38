// Writes the scenario fuzzer's dictionary: the language's words, choices
// and keywords, and the numbers at the ends of its ranges and just past
// them, all from the language's table, followed by the entries that are
// not the language's (a file in the repository).
//   scenario_dict BYTES_DICT OUTPUT
#include <cstdio>
#include <fstream>
#include <iostream>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "session/language.h"

namespace {

// A dictionary entry: the bytes in quotes, quotes and backslashes escaped.
std::string Entry(const std::string& bytes) {
    std::string entry = "\"";
    for (const char c : bytes) {
        if (c == '"' || c == '\\') entry += '\\';
        entry += c;
    }
    return entry + '"';
}

std::string Plus(std::int64_t value, std::int64_t step) {
    const bool fits = step > 0 ? value < std::numeric_limits<std::int64_t>::max()
                               : value > std::numeric_limits<std::int64_t>::min();
    return fits ? std::to_string(value + step) : std::string();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: scenario_dict BYTES_DICT OUTPUT\n";
        return 2;
    }
    std::vector<std::string> entries;
    std::set<std::string> seen;
    const auto add = [&](const std::string& bytes) {
        if (!bytes.empty() && seen.insert(bytes).second) entries.push_back(bytes);
    };
    for (const kt::TWord& word : kt::ScenarioWords()) {
        add(word.word);
        for (const kt::TArgument& argument : word.arguments) {
            for (const char* choice : argument.choices) add(choice);
            if (argument.kind != kt::TArgumentKind::Number) continue;
            for (const std::int64_t end : {argument.least, argument.most}) add(std::to_string(end));
            add(Plus(argument.least, -1));
            add(Plus(argument.most, 1));
        }
    }
    std::ifstream bytes(argv[1], std::ios::binary);
    std::ofstream out(argv[2], std::ios::binary);
    out << "# The scenario language's words and limits, made from its table.\n";
    for (const std::string& entry : entries) out << Entry(entry) << "\n";
    out << bytes.rdbuf();
    out.close();
    if (!bytes || !out) {
        std::cerr << "scenario_dict: cannot write " << argv[2] << " from " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
