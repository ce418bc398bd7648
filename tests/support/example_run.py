"""The example application of the tests: its key script and its application file,
byte for byte, for the test drivers written in Python (the C++ tests have them in
scripts.h)."""

EXAMPLE_KEYS = ("Sample<Enter>17<Enter>ab<Enter>Norway<Enter>Jane Doe<Enter><Enter><Enter><Enter>"
                "nnyasm<Enter>demos<Enter>10<Enter>nn")

EXAMPLE_FILE = (b"------------------- Misc Info ----------------------------\r\n"
                b"Handle.....: Sample\r\n"
                b"Age........: 17\r\n"
                b"Abrevation.: ab\r\n"
                b"Country....: Norway\r\n"
                b"Real Name..: Jane Doe\r\n"
                b"--------------------- Coder -------------------\r\n"
                b"Sample is a coder that programs in asm (10 hours/week)\r\n"
                b"Jane Doe likes to code demos\r\n"
                b"-------------------------------------------------------------\r\n"
                b"\r\n")
