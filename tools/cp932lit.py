#!/usr/bin/env python3
"""Prints a C++ string literal holding the code page 932 bytes of each argument, with the text as a
comment, for source files that must carry Shift-JIS constants: tools/cp932lit.py 郵便番号"""
import sys

HEX = set("0123456789abcdefABCDEF")


def literal(text: str) -> str:
    out, after_escape = "", False
    for byte in text.encode("cp932"):
        ch = chr(byte)
        if 0x20 <= byte < 0x7F and ch not in '"\\?':
            if after_escape and ch in HEX:
                out += '" "'  # keep a hex digit from extending the previous escape
            out += ch
            after_escape = False
        else:
            out += "\\x%02X" % byte
            after_escape = True
    return '"' + out + '"'


if __name__ == "__main__":
    for arg in sys.argv[1:]:
        print(f"{literal(arg)}  // {arg}")
