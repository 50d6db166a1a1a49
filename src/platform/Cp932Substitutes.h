// Characters that code page 932 cannot hold, or holds under another code point, and the one it
// holds that means the same: compatibility ideographs (U+F91D for 「欄」), the JIS X 0213 print
// forms that input methods give (「巿」 U+5DFF for 「市」, 「𠮷」 for 「吉」, 「鷗」 for 「鴎」),
// dashes (EN DASH and its kin for 「－」), and the Unicode variants that Windows writes with other
// code points (WAVE DASH U+301C for 「～」 U+FF5E). Both platforms' conversions into code page 932
// use it, so such a character reaches the control as its counterpart instead of "?".
#pragma once

// The code point written for `ch` on the way into code page 932, or 0 when it has none.
char32_t Cp932Substitute(char32_t ch);
