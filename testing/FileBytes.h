#pragma once

// A file's bytes as tests read and write them beside the product's own file code: a missing file
// reads as no bytes.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace testing_support
{

inline std::string ReadBytes(const std::wstring& path)
{
    std::ifstream file(std::filesystem::path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::wstring& path, const std::string& bytes)
{
    std::ofstream file(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    file << bytes;
}

} // namespace testing_support
