#!/usr/bin/env python3
"""Writes the seeds of fuzz_largefile into corpus_largefile/.

Each seed is five bytes of control (see fuzz_largefile.cpp) and a small
picture whose repeated part grows it past the reader's 256 KiB window: TGA
and PSD pictures of a few hundred KiB, raw and packed, and the small
corpora's pictures with a gap in them.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, 'corpus_largefile')
WINDOW = 256 << 10


def ctl(psd, extra_kib, at, period):
    assert 0 <= extra_kib < 128
    return bytes([(extra_kib << 1) | psd]) + struct.pack('<HH', at, period)


def kib_for(total):
    """The KiB beyond the window that make the file at least total bytes."""
    return max(0, -(-(total - WINDOW) // 1024))


def tga_header(w, h, bpp, rle, desc=0):
    return struct.pack('<BBBHHBHHHHBB', 0, 0, 10 if rle else 2, 0, 0, 0, 0, 0, w, h, bpp, desc)


TGA_FOOTER = struct.pack('<II', 0, 0) + b'TRUEVISION-XFILE.\0'


def psd_header(channels, w, h, depth, mode, compression):
    return (b'8BPS' + struct.pack('>H', 1) + bytes(6) + struct.pack('>HIIHH', channels, h, w, depth, mode)
            + struct.pack('>III', 0, 0, 0) + struct.pack('>H', compression))


def seeds():
    s = {}
    # 24-bit raw, 320 x 300: one pixel repeated.
    w, h = 320, 300
    s['tga_24raw_320x300'] = (ctl(0, kib_for(18 + w * h * 3 + 26), 18, 3) + tga_header(w, h, 24, False)
                              + bytes([10, 200, 30]) + TGA_FOOTER)
    # 32-bit raw with alpha, 300 x 250, a pixel of half alpha.
    w, h = 300, 250
    s['tga_32raw_300x250'] = (ctl(0, kib_for(18 + w * h * 4 + 26), 18, 4) + tga_header(w, h, 32, False, 8)
                              + bytes([40, 80, 120, 128]) + TGA_FOOTER)
    # 24-bit RLE made of raw packets of 128 pixels, 320 x 300.
    w, h = 320, 300
    packet = bytes([0x7F]) + bytes((i * 7) % 256 for i in range(128 * 3))
    s['tga_24rle_raw_packets'] = (ctl(0, kib_for(18 + (w * h // 128) * len(packet) + 26), 18, len(packet))
                                  + tga_header(w, h, 24, True) + packet + TGA_FOOTER)
    # 32-bit RLE, a run and a raw packet by turns, more than the file holds.
    w, h = 256, 400
    packet = bytes([0x85, 1, 2, 3, 200, 0x7F]) + bytes((i * 13) % 256 for i in range(128 * 4))
    s['tga_32rle_cut_short'] = ctl(0, 0, 18, len(packet)) + tga_header(w, h, 32, True, 8) + packet + TGA_FOOTER
    # RGB raw, 320 x 300.
    w, h = 320, 300
    s['psd_rgb_raw_320x300'] = (ctl(1, kib_for(40 + 3 * w * h), 40, 7) + psd_header(3, w, h, 8, 3, 0)
                                + bytes([9, 99, 199, 29, 129, 229, 59]))
    # RGB with alpha, packed rows of literal packets, 320 x 300.
    w, h = 320, 300
    row = (bytes([0x7F]) + bytes(range(128)) + bytes([0x7F]) + bytes(range(128, 256)) + bytes([0x3F])
           + bytes(range(64)))
    head = psd_header(4, w, h, 8, 3, 1) + struct.pack('>H', len(row)) * (4 * h)
    s['psd_rgba_rle_320x300'] = ctl(1, kib_for(len(head) + 4 * h * len(row)), len(head), len(row)) + head + row
    # Greyscale packed in runs, 600 x 500.
    w, h = 600, 500
    row = bytes([0x81, 50, 0x81, 150, 0x81, 250, 0x81, 10, 0xA9, 77])
    head = psd_header(1, w, h, 8, 1, 1) + struct.pack('>H', len(row)) * h
    s['psd_grey_rle_runs'] = ctl(1, kib_for(len(head) + h * len(row)), len(head), len(row)) + head + row
    # Bitmap mode, raw, 1024 x 1000.
    s['psd_bitmap_raw'] = ctl(1, 0, 40, 5) + psd_header(1, 1024, 1000, 1, 0, 0) + bytes([0xAA, 0x55, 0xF0, 0x0F, 0x81])
    # The small corpora's pictures, with a gap in their pixel data.
    for folder, psd, at in (('corpus_tga', 0, 40), ('corpus_psd', 1, 200)):
        for name in sorted(os.listdir(os.path.join(HERE, folder))):
            with open(os.path.join(HERE, folder, name), 'rb') as f:
                data = f.read()
            s['grown_' + name] = ctl(psd, 3, min(at, len(data)), 16) + data
    return s


if __name__ == '__main__':
    os.makedirs(OUT, exist_ok=True)
    for name, data in seeds().items():
        with open(os.path.join(OUT, name), 'wb') as f:
            f.write(data)
