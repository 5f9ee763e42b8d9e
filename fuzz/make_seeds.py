#!/usr/bin/env python3
"""Writes the seed corpora under fuzz/corpus/ from the inputs that the tests
use: the worked control files, spectra and tables of the programs' test
cases. Run it again after changing it; the files are kept in the repository.

Reducer and restorer seeds are two files in one: two bytes (little-endian)
giving the control file's length, the control file, then the spectrum file
(reducer, named IN.SPC) or the reduced table (restorer, named TABLE)."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def crlf(*lines):
    return "".join(l + "\r\n" for l in lines).encode("latin-1")


def spectrum(values, first_x, last_x, yexp=8, count=None, resolution=b" 4.00   ", memo=b"seed"):
    head = bytearray(256)
    head[1] = 0x4D
    struct.pack_into("<hfff", head, 2, yexp, float(len(values) if count is None else count), first_x, last_x)
    head[16] = 1
    struct.pack_into("<hBBBB", head, 18, 2024, 5, 17, 12, 30)
    head[24:32] = resolution
    head[64:64 + 192] = memo.ljust(192, b" ")
    body = bytearray()
    for v in values:
        n = int(round(v * 2.0 ** (32 - yexp))) & 0xFFFFFFFF
        body += struct.pack("<HH", n >> 16, n & 0xFFFF)
    return bytes(head) + bytes(body)


def pair(control, second):
    return struct.pack("<H", len(control)) + control + second


def write(target, name, data):
    d = os.path.join(HERE, "corpus", target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


HEADER_K = " cm-1  xe ye   0    1    2    3    4    5    6    7    8    9   10   11   12   13   14   15   16"
HEADER_N = (" cm-1    xe    0     1     2     3     4     5     6     7     8     9    10    11    12    13"
            "    14    15    16")

# The region-thinning example: 101 points from 1100 down to 1000, value = position.
ramp = spectrum([float(p) for p in range(1, 102)], 1100.0, 1000.0)
reducer_two_regions = crlf("first title", "second title", "'IN.SPC' 'OUT.TXT'", "{mode}", "16384.0", "2",
                           "1095 1062 2", "1060 1012 4")
for mode in "kne":
    write("reducer", f"two_regions_{mode}", pair(("1\r\n".encode() + reducer_two_regions).replace(
        b"{mode}", mode.encode()), ramp))
# Two jobs into one table, a blank mode line, a short region line, a null value.
write("reducer", "two_jobs_same_table", pair(crlf(
    "2", "t1", "t2", "'IN.SPC' 'OUT.TXT'", "n", "16384.0", "1", "1100 1000 1",
    "t1", "t2", "'IN.SPC','OUT.TXT'", "", "16384.0", "2", "1095.4 1062", "2", "1060,1012,4"), ramp))
# Impossible reduction and a rising axis.
write("reducer", "impossible", pair(crlf("1", "a", "b", "'IN.SPC' 'OUT.TXT'", "k", "16384.0", "1",
                                         "1100 1000 0.5"), ramp))
write("reducer", "rising_axis", pair(crlf("1", "a", "b", "'IN.SPC' 'OUT.TXT'", "k", "16384.0", "1",
                                          "1000 1100 2"), spectrum([1.0] * 11, 1000.0, 1100.0)))
# The coding example's values, a point count of 3.7, half spacing with XMANT 12000.
coding = [0.1234, 0.2468, 0.5, 0.7, 0.9512, 1.2345, 1.5, 1.8765, 1.6543, 1.3579, 1.0, 0.8642, 0.6,
          0.4321, 0.3, 0.2, 0.15, 0.0456, 0.0123, 0.0078]
write("reducer", "coding_values", pair(crlf("1", "a", "b", "'IN.SPC' 'OUT.TXT'", "e", "16384.0", "1",
                                            "1200 1190.5 0.5"), spectrum(coding, 1200.0, 1190.5, yexp=2)))
write("reducer", "fractional_count", pair(crlf("1", "a", "b", "'IN.SPC' 'OUT.TXT'", "k", "12000.0", "1",
                                               "1100 1000 2"),
                                          spectrum([float(p) for p in range(1, 202)], 1100.0, 1000.0,
                                                   count=3.7, resolution=b"  25    ")))

# Restorer: the example control file (two regions, NPTS 3 and 4, STEP 2 and 4).
restorer_example = crlf("1", " first title", " second title", "'TABLE' 'OUT.SPC'", "100.0 16384.0 -2",
                        "{mode}", "2", "3 2", "4 4")
table_k = crlf(HEADER_K, "100.00  1 -3 1000 2000 3000", " 99.50  2 -3 4000 5000 6000 7000")
table_n = crlf(HEADER_N, "  100.00  1 01000 02000 03000", "   99.50  2 04000 05000 06000 07000")
write("restorer", "example_k", pair(restorer_example.replace(b"{mode}", b"k"), table_k))
write("restorer", "example_n", pair(restorer_example.replace(b"{mode}", b"n"), table_n))
# The gap-filling examples: one region of step 4; steps rising and falling at a border.
write("restorer", "one_region", pair(crlf("1", " a", " b", "'TABLE' 'OUT.SPC'", "1.0 1.0 14", "k", "1", "4 4"),
                                     crlf(HEADER_K, "   1.00  2  0    0    8    4   12")))
write("restorer", "steps_rising", pair(crlf("1", " a", " b", "'TABLE' 'OUT.SPC'", "20.0 16384 0", "k", "2",
                                            "4 2", "3 4"),
                                       crlf(HEADER_K, "  20.00  1  0    0    2    4    2",
                                            "  14.00  2  0    6   10    6")))
write("restorer", "steps_falling", pair(crlf("1", " a", " b", "'TABLE' 'OUT.SPC'", "20.0 16384 0", "e", "2",
                                             "3 4", "4 2"),
                                        crlf(HEADER_K, "  20.00  2  0    0    8    4",
                                             "  10.00  1  0    6    2    6   10")))
# The region-thinning example's table read back: 18 values of step 2, 12 of step 4, two jobs.
rows_k = crlf(HEADER_K,
              "1095.00  1 -2  600  800 1000 1200 1400 1600 1800 2000 2200 2400 2600 2800 3000 3200 3400 3600 3800",
              "1061.00  1 -2 4000",
              "1057.00  2 -2 4400 4800 5200 5600 6000 6400 6800 7200 7600 8000 8400 8800")
write("restorer", "thinning_table_two_jobs", pair(crlf(
    "2", " job 1", " memo one", "'TABLE' 'OUT.SPC'", "1095 16384 0", "k", "2", "18 2", "12 4",
    " job 2", " memo two", "'TABLE' 'OUT2.SPC'", "1095 1 14", "K", "2", "18,2", "12 4"), rows_k + rows_k))

# Reader: the control files and tables above as plain text, under a few read orders.
texts = [
    ("restorer_asc", restorer_example.replace(b"{mode}", b"k")),
    ("reducer_asc", b"1\r\n" + reducer_two_regions.replace(b"{mode}", b"n")),
    ("table_k", rows_k),
    ("table_n", table_n),
    ("separators", b"1,2 ,, 3*4 5*\t'it''s' /\r\n2#101 -16#7F 1.5D2 .5e-3 +7 -0\r\n'unterminated\r\nlast"),
]
for name, data in texts:
    for schedule in (0x00, 0x15, 0x47, 0xA9):
        write("reader", f"{name}_{schedule:02x}", bytes([schedule]) + data)
