#!/usr/bin/env python3
"""Writes the fixtures of the image-file tests from the rules of the formats.

The bitmaps are built from the Windows bitmap layout itself (not by the code
under test); the EXIF pictures are plain.jpg (an 8 x 4 baseline JPEG) with an
APP1 EXIF segment spliced in after its start marker."""
import struct, os

here = os.path.dirname(os.path.abspath(__file__))

def bmp24(width, height, pixels):  # pixels: rows top-down of (b, g, r)
    row = (3 * width + 3) & ~3
    data = b''
    for y in reversed(range(height)):
        line = b''.join(bytes(p) for p in pixels[y])
        data += line + b'\0' * (row - len(line))
    header = b'BM' + struct.pack('<IHHI', 54 + len(data), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 24, 0, 0, 0, 0, 0, 0)
    return header + info + data

def bmp8(width, height, pixels):  # pixels: rows top-down of grey bytes
    row = (width + 3) & ~3
    data = b''
    for y in reversed(range(height)):
        line = bytes(pixels[y])
        data += line + b'\0' * (row - len(line))
    header = b'BM' + struct.pack('<IHHI', 1078 + len(data), 0, 0, 1078)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 8, 0, 0, 0, 0, 256, 0)
    palette = b''.join(bytes((i, i, i, 0)) for i in range(256))
    return header + info + palette + data

def exif(make, model, focal):
    """A little-endian TIFF block: IFD0 (Make, Model, ExifIFD) and the EXIF
    IFD (FocalLength)."""
    make = make.encode() + b'\0'
    model = model.encode() + b'\0'
    ifd0_at = 8
    ifd0_size = 2 + 3 * 12 + 4
    exif_at = ifd0_at + ifd0_size
    exif_size = 2 + 1 * 12 + 4
    data_at = exif_at + exif_size
    make_at = data_at
    model_at = make_at + len(make)
    focal_at = model_at + len(model)
    t = b'II*\0' + struct.pack('<I', ifd0_at)
    t += struct.pack('<H', 3)
    t += struct.pack('<HHII', 0x010F, 2, len(make), make_at)
    t += struct.pack('<HHII', 0x0110, 2, len(model), model_at)
    t += struct.pack('<HHII', 0x8769, 4, 1, exif_at)
    t += struct.pack('<I', 0)
    t += struct.pack('<H', 1)
    t += struct.pack('<HHII', 0x920A, 5, 1, focal_at)
    t += struct.pack('<I', 0)
    t += make + model + struct.pack('<II', *focal)
    return b'Exif\0\0' + t

def tiff_with_exif(make, model, focal):
    """A 2 x 1 uncompressed RGB TIFF whose IFD0 names the camera and points
    to an EXIF directory with the focal length."""
    make = make.encode() + b'\0'
    model = model.encode() + b'\0'
    pixels = bytes((255, 0, 0, 0, 0, 255))  # red, then blue (stored R, G, B)
    tags = 12
    ifd_at = 8
    exif_at = ifd_at + 2 + tags * 12 + 4
    data_at = exif_at + 2 + 12 + 4
    bits_at = data_at
    make_at = bits_at + 6
    model_at = make_at + len(make)
    focal_at = model_at + len(model)
    pixels_at = focal_at + 8
    entries = [
        (0x0100, 3, 1, 2), (0x0101, 3, 1, 1), (0x0102, 3, 3, bits_at), (0x0103, 3, 1, 1),
        (0x0106, 3, 1, 2), (0x010F, 2, len(make), make_at), (0x0110, 2, len(model), model_at),
        (0x0111, 4, 1, pixels_at), (0x0115, 3, 1, 3), (0x0116, 3, 1, 1), (0x0117, 4, 1, 6),
        (0x8769, 4, 1, exif_at)]
    t = b'II*\0' + struct.pack('<I', ifd_at) + struct.pack('<H', tags)
    for tag, kind, count, value in entries:
        t += struct.pack('<HHII', tag, kind, count, value)
    t += struct.pack('<I', 0)
    t += struct.pack('<H', 1) + struct.pack('<HHII', 0x920A, 5, 1, focal_at) + struct.pack('<I', 0)
    t += struct.pack('<HHH', 8, 8, 8) + make + model + struct.pack('<II', *focal) + pixels
    return t

def with_exif(jpeg, block):
    segment = b'\xff\xe1' + struct.pack('>H', len(block) + 2) + block
    return jpeg[:2] + segment + jpeg[2:]

def write(name, data):
    with open(os.path.join(here, name), 'wb') as f:
        f.write(data)

# 2 x 2 colour: 70 bytes; 4 x 1 colour: 66 bytes; 3 x 1 grey: 1082 bytes.
write('golden_2x2_colour.bmp', bmp24(2, 2, [[(1, 2, 3), (4, 5, 6)], [(7, 8, 9), (10, 11, 12)]]))
write('golden_4x1_colour.bmp', bmp24(4, 1, [[(1, 2, 3), (4, 5, 6), (7, 8, 9), (10, 11, 12)]]))
write('golden_3x1_grey.bmp', bmp8(3, 1, [[0, 128, 255]]))

plain = open(os.path.join(here, 'plain.jpg'), 'rb').read()
write('canon_xsi_18mm.jpg', with_exif(plain, exif('Canon', 'Canon EOS DIGITAL REBEL XSi', (18, 1))))
write('nikon_18mm.jpg', with_exif(plain, exif('NIKON CORPORATION', 'NIKON D90', (18, 1))))
write('canon_zero_denominator.jpg', with_exif(plain, exif('Canon', 'Canon EOS 450D', (18, 0))))
write('canon_xsi_18mm.tif', tiff_with_exif('Canon', 'Canon EOS 450D', (18, 1)))
