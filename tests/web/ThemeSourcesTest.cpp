// The twelve page templates of the shipped themes are written from one
// source by scripts/make-theme-pages; an edit made by hand to one of them
// (and not to the source) fails here.
#include "TestSupport.h"
#include "WebCheckSupport.h"

#include <gtest/gtest.h>

TEST(ThemeSources, TemplatesAgreeWithTheirSource) {
    if (web_check::run("command -v python3").first != 0) GTEST_SKIP() << "python3 is not installed";
    const auto [code, output] = web_check::run(
        "python3 " + web_check::quoted((testing_support::sourceDir() / "scripts/make-theme-pages").string()) + " --check");
    EXPECT_EQ(code, 0) << output << "run scripts/make-theme-pages after editing scripts/theme-pages/";
}
