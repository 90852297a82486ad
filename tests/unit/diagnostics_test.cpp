#include <gtest/gtest.h>

#include "frontend/diagnostics.h"

namespace {

using namespace kest::frontend;

TEST(DiagnosticPush, StampsFileAndStripsPrefixFromReadTextsOnly) {
    DiagnosticEngine engine;
    engine.current_file = "a.kest";
    Diagnostic d;
    d.kind = DiagnosticKind::Warning;
    d.message = "expected 'kest_kw_class'";
    d.help = "rename kest_kw_this";
    d.suggestion = "kest_kw_inline_x";
    d.code = "kest_kw_X1";
    d.file = "b.kest";
    d.related.push_back({2, 3, 1, "kest_kw_template here"});
    engine.push(d);
    engine.push(d);

    ASSERT_EQ(engine.diagnostics.size(), 2u);  // duplicates are kept
    const Diagnostic& got = engine.diagnostics[0];
    EXPECT_EQ(got.file, "a.kest");
    EXPECT_EQ(got.message, "expected 'class'");
    EXPECT_EQ(got.help, "rename this");
    EXPECT_EQ(got.suggestion, "inline_x");
    EXPECT_EQ(got.related.at(0).label, "template here");
    EXPECT_EQ(got.code, "kest_kw_X1");
    EXPECT_FALSE(engine.has_errors());
    EXPECT_TRUE(engine.has_warnings());
    EXPECT_EQ(engine.warning_count(), 2);
    EXPECT_EQ(engine.error_count(), 0);
}

}  // namespace
