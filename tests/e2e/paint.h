// What e2e_paint and its tests share: the text its c key puts on the
// clipboard, a tab, a line feed and a quote within, and letters of two and
// three bytes in UTF-8.
#pragma once

#define E2E_PAINT_CLIPBOARD "name\tM\xc3\xbcller \xe2\x80\x9cQuote\xe2\x80\x9d\n"
