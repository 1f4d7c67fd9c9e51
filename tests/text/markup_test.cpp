#include "text/markup.h"

#include <gtest/gtest.h>

#include <string>

namespace morvane::text {
namespace {

TEST(MarkupTest, MarkdownShowsEveryLineAndCharacterAsWritten) {
  struct Case {
    std::string text, markdown;
  };
  const Case cases[] = {
      {"第一行\n第二行", "第一行\n\n第二行"},
      {"*昵称* _x_ <b>y</b> #tag", "\\*昵称\\* \\_x\\_ \\<b\\>y\\</b\\> \\#tag"},
      {"[link](https://x) `code` a|b ~~s~~ a & b \\",
       "\\[link\\](https://x) \\`code\\` a\\|b \\~\\~s\\~\\~ a \\& b \\\\"},
      // Marks that start a line: a heading, a list, a numbered list, a rule, code.
      {"# 标题\n- 项\n+ 项\n12. 项\n3) 项\n===\n    缩进",
       "\\# 标题\n\n\\- 项\n\n\\+ 项\n\n12\\. 项\n\n3\\) 项\n\n\\===\n\n"
       "&nbsp;&nbsp;&nbsp;&nbsp;缩进"},
      // Elsewhere on a line they are plain.
      {"a - b + c = 1. 2)", "a - b + c = 1. 2)"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(markdownText(c.text), c.markdown) << c.text;
}

TEST(MarkupTest, HtmlShowsTheTextAsWritten) {
  EXPECT_EQ(htmlText("<b>昵称</b> & \"q\" 'a'\n下一行"),
            "&lt;b&gt;昵称&lt;/b&gt; &amp; &quot;q&quot; &#39;a&#39;<br/>下一行");
}

}  // namespace
}  // namespace morvane::text
