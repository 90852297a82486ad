// The remembered string ends against find_string_end, asked at every quote of every
// text built from a few pieces (in one order per text, then in the other, so that
// earlier answers are reused by later questions).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "frontend/text/string_end_cache.h"
#include "frontend/text/string_scan.h"

namespace kf = kest::frontend;

TEST(StringEndCache, AgreesWithFindStringEnd) {
    const std::vector<std::string> pieces = {"\"", "\\", "{x}", "{", "}", "\n", "a", "(\""};
    std::vector<std::size_t> idx;
    for (int len = 1; len <= 6; ++len) {
        idx.assign(len, 0);
        for (;;) {
            std::string text;
            for (std::size_t i : idx) text += pieces[i];
            kf::StringEndCache cache(text);
            for (std::size_t q = 0; q < text.size(); ++q) {
                if (text[q] != '"') continue;
                ASSERT_EQ(kf::find_string_end(text, q), cache.end_of(q)) << text << " at " << q;
            }
            // From the last quote back, later walks meet the bytes of earlier ones at
            // other places.
            kf::StringEndCache backwards(text);
            for (std::size_t q = text.size(); q-- > 0;) {
                if (text[q] != '"') continue;
                ASSERT_EQ(kf::find_string_end(text, q), backwards.end_of(q)) << text << " from the end, at " << q;
            }
            int k = len - 1;
            while (k >= 0 && ++idx[k] == pieces.size()) idx[k--] = 0;
            if (k < 0) break;
        }
    }
}
