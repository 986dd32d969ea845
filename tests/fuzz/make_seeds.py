#!/usr/bin/env python3
"""Writes the seed inputs of the archive and picture harnesses (standard library only):

  tests/fuzz/corpus/zip_extract_fuzz/  archives: stored, deflated, with a data descriptor, a folder,
                                       a name with backslashes, a name leading outside, a link, zip64
  tests/fuzz/corpus/image_data_fuzz/   PNG (grey, grey and alpha, a palette with transparency,
                                       16 bits, interlaced, 16 bits interlaced in each
                                       form with and without gAMA) and baseline JPEG (grey, colour 4:2:0,
                                       colour with restart markers)

Without seeds a fuzzer spends its runs guessing the signatures; with them it starts inside the
decoders. The output is the same on every run; run it again after changing it and commit what it
writes:

  python3 tests/fuzz/make_seeds.py
"""

import io
import math
import os
import struct
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ZIPS = os.path.join(HERE, "corpus", "zip_extract_fuzz")
IMAGES = os.path.join(HERE, "corpus", "image_data_fuzz")
DATE = (2010, 9, 14, 12, 30, 0)


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# ---- archives ----------------------------------------------------------------------------------

def entry(name, method=zipfile.ZIP_STORED, mode=0o100644):
    info = zipfile.ZipInfo(name, DATE)
    info.compress_type = method
    info.create_system = 3  # made on Unix: the mode bits below count
    info.external_attr = mode << 16
    return info


def archive(entries):
    """entries: (ZipInfo, bytes); written to a seekable buffer, so sizes go into the headers."""
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w") as z:
        for info, data in entries:
            z.writestr(info, data)
    return buf.getvalue()


class Unseekable(io.RawIOBase):
    """A stream that cannot go back: zipfile then writes sizes after the data (a data descriptor)."""

    def __init__(self):
        self.data = bytearray()

    def writable(self):
        return True

    def write(self, b):
        self.data += b
        return len(b)


def archive_with_descriptors(entries):
    out = Unseekable()
    with zipfile.ZipFile(out, "w") as z:
        for info, data in entries:
            with z.open(info, "w") as f:
                f.write(data)
    return bytes(out.data)


def zip64_archive(entries):
    """Sizes and offsets in zip64 extra fields as well (the local headers' 32-bit sizes given up to
    them, as a writer that streams does), the end of the central directory only through a zip64
    record and its locator. The central directory keeps the 32-bit values too: the minizip here
    does not take them from the extra fields."""
    local, central = b"", b""
    dos_time = (DATE[3] << 11) | (DATE[4] << 5) | (DATE[5] // 2)
    dos_date = ((DATE[0] - 1980) << 9) | (DATE[1] << 5) | DATE[2]
    for name, data in entries:
        name = name.encode()
        crc = zlib.crc32(data)
        offset = len(local)
        extra = struct.pack("<HHQQ", 1, 16, len(data), len(data))
        local += struct.pack("<IHHHHHIIIHH", 0x04034B50, 45, 0, 0, dos_time, dos_date, crc, 0xFFFFFFFF,
                             0xFFFFFFFF, len(name), len(extra)) + name + extra + data
        extra = struct.pack("<HHQQQ", 1, 24, len(data), len(data), offset)
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, (3 << 8) | 45, 45, 0, 0, dos_time, dos_date, crc,
                               len(data), len(data), len(name), len(extra), 0, 0, 0, 0o100644 << 16,
                               offset) + name + extra
    end64 = len(local) + len(central)
    record = struct.pack("<IQHHIIQQQQ", 0x06064B50, 44, (3 << 8) | 45, 45, 0, 0, len(entries), len(entries),
                         len(central), len(local))
    locator = struct.pack("<IIQI", 0x07064B50, 0, end64, 1)
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 0xFFFF, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0)
    return local + central + record + locator + end


def zips():
    city = b"VELKOR_BD_v_1.0\0" + bytes(range(48))  # the start of a city file, as an archive carries
    text = "Проспект Мира, 1\n".encode() * 8
    D = zipfile.ZIP_DEFLATED
    return {
        "stored.zip": archive([(entry("city.db3"), city)]),
        "deflated.zip": archive([(entry("city.db3", D), city), (entry("notes.txt", D), text)]),
        "descriptor.zip": archive_with_descriptors([(entry("city.db3", D), city)]),
        "folder.zip": archive([(entry("update/", mode=0o040755), b""), (entry("update/1.db3", D), city),
                               (entry("update/2.db3"), city)]),
        "backslash.zip": archive([(entry("update\\1.db3", D), city)]),
        "traversal.zip": archive([(entry("../evil.db3"), b"x"), (entry("good.db3"), city)]),
        "symlink.zip": archive([(entry("link.db3", mode=0o120777), b"/etc/passwd"), (entry("good.db3"), city)]),
        "zip64.zip": zip64_archive([("city.db3", city), ("notes.txt", text)]),
    }


# ---- PNG ---------------------------------------------------------------------------------------

def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(width, height, color_type, depth, rows, interlace=0, extra=b""):
    """rows: the raw bytes of each row (before filtering); filter 0 on every line."""
    def lines(rs):
        return b"".join(b"\0" + r for r in rs)

    if interlace:
        channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[color_type]
        step = channels * depth // 8
        raw = b""
        for x0, y0, dx, dy in ((0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2),
                               (0, 1, 1, 2)):
            sub = [b"".join(rows[y][x * step:(x + 1) * step] for x in range(x0, width, dx))
                   for y in range(y0, height, dy)]
            if sub and sub[0]:
                raw += lines(sub)
    else:
        raw = lines(rows)
    head = struct.pack(">IIBBBBB", width, height, depth, color_type, 0, 0, interlace)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + extra + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def pngs():
    grey = [bytes((x * 60 + y * 10) & 255 for x in range(4)) for y in range(4)]
    grey_alpha = [bytes(v for x in range(2) for v in (x * 200, 128 + y * 100)) for y in range(2)]
    palette = chunk(b"PLTE", bytes((255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255)))
    palette += chunk(b"tRNS", bytes((255, 128, 0)))
    indexed = [bytes((x + y) % 4 for x in range(4)) for y in range(4)]
    rgb16 = [b"".join(struct.pack(">HHH", x * 20000, y * 20000, 65535 - x * y * 4000) for x in range(4))
             for y in range(4)]
    rgb = [bytes(v for x in range(4) for v in (x * 60, y * 60, 200)) for y in range(4)]
    out = {
        "grey-4x4.png": png(4, 4, 0, 8, grey),
        "grey-alpha-2x2.png": png(2, 2, 4, 8, grey_alpha),
        "palette-transparent-4x4.png": png(4, 4, 3, 8, indexed, extra=palette),
        "rgb16-4x4.png": png(4, 4, 2, 16, rgb16),
        "rgb-interlaced-4x4.png": png(4, 4, 2, 8, rgb, interlace=1),
    }
    # 16 bits interlaced, every pass filled: each form without colour information (its values shown
    # as they stand, as on any screen) and with a gAMA chunk saying they are linear.
    linear = chunk(b"gAMA", struct.pack(">I", 100000))
    for form, color_type, components in (("grey", 0, (deep_grey,)), ("grey-alpha", 4, (deep_grey, deep_alpha)),
                                         ("rgb", 2, (deep_red, deep_green, deep_blue)),
                                         ("rgba", 6, (deep_red, deep_green, deep_blue, deep_alpha))):
        rows = [b"".join(struct.pack(">H", f(x, y)) for x in range(8) for f in components) for y in range(8)]
        out[form + "16-interlaced-8x8.png"] = png(8, 8, color_type, 16, rows, interlace=1)
        out[form + "16-interlaced-linear-8x8.png"] = png(8, 8, color_type, 16, rows, interlace=1, extra=linear)
    return out


# The 16-bit samples of pixel x, y; tests/platform/ImageFuzzSeedsTest.cpp computes the same.
def deep_grey(x, y):
    return x * 7000 + y * 900 + 123


def deep_red(x, y):
    return x * 8000 + y * 500 + 77


def deep_green(x, y):
    return y * 8000 + x * 500 + 201


def deep_blue(x, y):
    return 65535 - (x + y) * 3000


def deep_alpha(x, y):
    return 65535 - (x * 8 + y) * 900


# ---- baseline JPEG -----------------------------------------------------------------------------

ZIGZAG = [0, 1, 8, 16, 9, 2, 3, 10, 17, 24, 32, 25, 18, 11, 4, 5, 12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6, 7,
          14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39,
          46, 53, 60, 61, 54, 47, 55, 62, 63]
# The example tables of the JPEG standard (quality 50).
QUANT = (
    [16, 11, 10, 16, 24, 40, 51, 61, 12, 12, 14, 19, 26, 58, 60, 55, 14, 13, 16, 24, 40, 57, 69, 56, 14, 17, 22, 29,
     51, 87, 80, 62, 18, 22, 37, 56, 68, 109, 103, 77, 24, 35, 55, 64, 81, 104, 113, 92, 49, 64, 78, 87, 103, 121,
     120, 101, 72, 92, 95, 98, 112, 100, 103, 99],
    [17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99,
     99, 99, 99, 99] + [99] * 32,
)
DC_BITS = ([0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0], [0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0])
DC_VALS = (list(range(12)), list(range(12)))
AC_BITS = ([0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7D], [0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77])
AC_VALS = (
    bytes.fromhex(
        "01020300041105122131410613516107227114328191a1082342b1c11552d1f02433627282090a161718191a25262728292a3435"
        "363738393a434445464748494a535455565758595a636465666768696a737475767778797a838485868788898a92939495969798"
        "999aa2a3a4a5a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4c5c6c7c8c9cad2d3d4d5d6d7d8d9dae1e2e3e4e5e6e7e8e9eaf1f2f3f4"
        "f5f6f7f8f9fa"),
    bytes.fromhex(
        "000102031104052131061241510761711322328108144291a1b1c109233352f0156272d10a162434e125f11718191a262728292a"
        "35363738393a434445464748494a535455565758595a636465666768696a737475767778797a82838485868788898a9293949596"
        "9798999aa2a3a4a5a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4c5c6c7c8c9cad2d3d4d5d6d7d8d9dae2e3e4e5e6e7e8e9eaf2f3f4"
        "f5f6f7f8f9fa"),
)


def huffman_codes(bits, vals):
    codes, code, k = {}, 0, 0
    for length in range(1, 17):
        for _ in range(bits[length - 1]):
            codes[vals[k]] = (code, length)
            code += 1
            k += 1
        code <<= 1
    return codes


class BitWriter:
    def __init__(self):
        self.out, self.acc, self.n = bytearray(), 0, 0

    def put(self, value, length):
        for i in range(length - 1, -1, -1):
            self.acc = (self.acc << 1) | ((value >> i) & 1)
            self.n += 1
            if self.n == 8:
                self.out.append(self.acc)
                if self.acc == 0xFF:
                    self.out.append(0)
                self.acc, self.n = 0, 0

    def flush(self):
        while self.n:
            self.put(1, 1)


def magnitude(v):
    size = abs(v).bit_length()
    return size, (v if v >= 0 else v + (1 << size) - 1)


def fdct(block):
    out = [0.0] * 64
    for v in range(8):
        for u in range(8):
            s = 0.0
            for y in range(8):
                for x in range(8):
                    s += (block[y * 8 + x] * math.cos((2 * x + 1) * u * math.pi / 16) *
                          math.cos((2 * y + 1) * v * math.pi / 16))
            cu = math.sqrt(0.5) if u == 0 else 1.0
            cv = math.sqrt(0.5) if v == 0 else 1.0
            out[v * 8 + u] = 0.25 * cu * cv * s
    return out


def encode_block(bits, block, table, dc_codes, ac_codes, previous_dc):
    coef = fdct([p - 128 for p in block])
    q = [int(round(coef[ZIGZAG[i]] / QUANT[table][ZIGZAG[i]])) for i in range(64)]
    size, value = magnitude(q[0] - previous_dc)
    bits.put(*dc_codes[size])
    bits.put(value, size)
    run = 0
    for c in q[1:]:
        if c == 0:
            run += 1
            continue
        while run > 15:
            bits.put(*ac_codes[0xF0])
            run -= 16
        size, value = magnitude(c)
        bits.put(*ac_codes[(run << 4) | size])
        bits.put(value, size)
        run = 0
    if run:
        bits.put(*ac_codes[0x00])
    return q[0]


def jpeg(width, height, planes, sampling, restart=0):
    """planes: one function (x, y) -> 0..255 per component; sampling: (h, v) per component. The
    image side must be a whole number of MCUs."""
    hmax, vmax = max(s[0] for s in sampling), max(s[1] for s in sampling)
    dc = [huffman_codes(DC_BITS[t], DC_VALS[t]) for t in (0, 1)]
    ac = [huffman_codes(AC_BITS[t], AC_VALS[t]) for t in (0, 1)]
    bits, previous = BitWriter(), [0] * len(planes)
    mcus_x, mcus_y = width // (8 * hmax), height // (8 * vmax)
    out = bytearray()
    count = 0
    for my in range(mcus_y):
        for mx in range(mcus_x):
            if restart and count and count % restart == 0:
                bits.flush()
                out += bits.out + bytes((0xFF, 0xD0 + (count // restart - 1) % 8))
                bits.out, previous = bytearray(), [0] * len(planes)
            for c, (plane, (h, v)) in enumerate(zip(planes, sampling)):
                table = 0 if c == 0 else 1
                for by in range(v):
                    for bx in range(h):
                        block = []
                        for y in range(8):
                            for x in range(8):
                                # A component sampled less than the most covers more pixels per sample.
                                px = ((mx * h + bx) * 8 + x) * hmax // h
                                py = ((my * v + by) * 8 + y) * vmax // v
                                block.append(plane(px, py))
                        previous[c] = encode_block(bits, block, table, dc[table], ac[table], previous[c])
            count += 1
    bits.flush()
    out += bits.out

    def segment(marker, data):
        return bytes((0xFF, marker)) + struct.pack(">H", len(data) + 2) + data

    head = b"\xff\xd8" + segment(0xE0, b"JFIF\0\x01\x01\0\0\x01\0\x01\0\0")
    for t in range(2 if len(planes) > 1 else 1):
        head += segment(0xDB, bytes([t]) + bytes(QUANT[t][ZIGZAG[i]] for i in range(64)))
    frame = struct.pack(">BHHB", 8, height, width, len(planes))
    for c, (h, v) in enumerate(sampling):
        frame += bytes((c + 1, (h << 4) | v, 0 if c == 0 else 1))
    head += segment(0xC0, frame)
    for t in range(2 if len(planes) > 1 else 1):
        head += segment(0xC4, bytes([t]) + bytes(DC_BITS[t]) + bytes(DC_VALS[t]))
        head += segment(0xC4, bytes([0x10 | t]) + bytes(AC_BITS[t]) + AC_VALS[t])
    if restart:
        head += segment(0xDD, struct.pack(">H", restart))
    scan = bytes([len(planes)])
    for c in range(len(planes)):
        scan += bytes((c + 1, 0 if c == 0 else 0x11))
    head += segment(0xDA, scan + b"\x00\x3f\x00")
    return bytes(head + out + b"\xff\xd9")


def jpegs():
    def luma(x, y):
        return (x * 16 + y * 8) % 256

    def blue(x, y):
        return 128 + (40 if x < 8 else -40)

    def red(x, y):
        return 128 + (y * 6 - 48)

    return {
        "grey-8x8.jpg": jpeg(8, 8, [luma], [(1, 1)]),
        "colour-420-16x16.jpg": jpeg(16, 16, [luma, blue, red], [(2, 2), (1, 1), (1, 1)]),
        "colour-restarts-16x16.jpg": jpeg(16, 16, [luma, blue, red], [(1, 1), (1, 1), (1, 1)], restart=1),
    }


def main():
    for name, data in zips().items():
        write(ZIPS, name, data)
    for name, data in {**pngs(), **jpegs()}.items():
        write(IMAGES, name, data)


if __name__ == "__main__":
    main()
