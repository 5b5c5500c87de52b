#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>

#include "platform/file_open.h"
#include "platform/open_file.h"
#include "platform/platform_error.h"
#include "platform/source_file.h"

namespace ferrybox::test {

// A name in a folder and how SourceFile refuses it, if it does.
struct OpeningCase {
    const char* name;
    std::optional<PlatformError::Kind> refusal;
};

// SourceFile and the queues' readers take or refuse the file alike.
inline void expectOpening(const std::filesystem::path& folder, const OpeningCase& c) {
    SCOPED_TRACE(c.name);
    auto path = folder / c.name;
    auto opened = SourceFile::open(path);
    EXPECT_EQ(opened.has_value(), !c.refusal);
    if (c.refusal && !opened) {
        EXPECT_EQ(opened.error().kind, *c.refusal);
    }
    std::FILE* file = FileOpen::forReading(path);
    EXPECT_EQ(file != nullptr, !c.refusal);
    if (file) std::fclose(file);
    EXPECT_EQ(OpenFile::forReading(path).has_value(), !c.refusal);
}

}  // namespace ferrybox::test
