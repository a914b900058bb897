#!/usr/bin/python3
"""Reads the Windows program's resources and imports back from its PE file and
checks them field by field: the version record, the manifest, the icon, the
machine, the subsystem and the DLLs it needs. Ends with "N passed, N failed".

Run with Debian's /usr/bin/python3, which sees python3-pefile.
"""
import argparse
import re
import struct
import sys
import xml.etree.ElementTree as ET

import pefile

CHINESE_SIMPLIFIED = 0x0804
RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
# What every Windows has; a DLL of the compiler's run time would not be there.
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "shell32.dll", "comctl32.dll",
               "comdlg32.dll", "ole32.dll", "advapi32.dll", "msvcrt.dll", "bcrypt.dll"}
ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"

passed = failed = 0


def check(ok, what, detail=""):
    global passed, failed
    if ok:
        passed += 1
        print(f"ok   {what}")
    else:
        failed += 1
        print(f"FAIL {what}" + (f": {detail}" if detail else ""))


def equal(actual, expected, what):
    check(actual == expected, what, f"got {actual!r}, want {expected!r}")


def resources(pe):
    """(type, name, language) -> data, where name is an int id or a str."""
    found = {}
    for type_entry in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        for name_entry in type_entry.directory.entries:
            name = str(name_entry.name) if name_entry.name is not None else name_entry.id
            for language_entry in name_entry.directory.entries:
                rva, size = language_entry.data.struct.OffsetToData, language_entry.data.struct.Size
                found[(type_entry.id, name, language_entry.id)] = pe.get_data(rva, size)
    return found


def check_version(pe, res, args):
    equal([k for k in res if k[0] == RT_VERSION], [(RT_VERSION, 1, CHINESE_SIMPLIFIED)],
          "version record: type 16, id 1, language 0x0804, the only one")
    fixed = pe.VS_FIXEDFILEINFO[0]
    version = (1 << 16 | 0, 0 << 16 | 11)
    equal((fixed.FileVersionMS, fixed.FileVersionLS), version, "fixed part: file version 1.0.0.11")
    equal((fixed.ProductVersionMS, fixed.ProductVersionLS), version,
          "fixed part: product version 1.0.0.11")
    equal((fixed.FileFlagsMask, fixed.FileFlags), (0x3F, 0), "fixed part: flags mask 0x3F, no flag")
    equal((fixed.FileOS, fixed.FileType, fixed.FileSubtype), (4, 1, 0),
          "fixed part: 32-bit Windows, application, subtype 0")
    equal((fixed.FileDateMS, fixed.FileDateLS), (0, 0), "fixed part: date 0")

    string_tables, translations = [], []
    for info in pe.FileInfo[0]:
        if info.Key == b"StringFileInfo":
            string_tables += info.StringTable
        elif info.Key == b"VarFileInfo":
            translations += [v for var in info.Var for v in var.entry.items()]
    equal([t.LangID for t in string_tables], [b"080403A8"], "one string block, 080403A8")
    expected = [
        ("CompanyName", "Quisbarn！"),
        ("FileDescription", "博客楼层抽奖程序"),
        ("FileVersion", "1.0.0.11"),
        ("InternalName", args.name),
        ("LegalCopyright", args.copyright),
        ("LegalTrademarks", "Quisbarn！"),
        ("OriginalFilename", args.name + ".exe"),
        ("ProductName", args.name),
        ("ProductVersion", "1.0"),
        ("Comments", ""),
    ]
    entries = [(k.decode(), v.decode()) for k, v in string_tables[0].entries.items()] \
        if string_tables else []
    equal(entries, expected, "the ten strings, in order, with their values")
    equal(translations, [(b"Translation", "0x0804 0x03a8")], "translation: 0x0804, code page 936")


def check_manifest(res, args):
    keys = [k for k in res if k[0] == RT_MANIFEST]
    equal(keys, [(RT_MANIFEST, 1, CHINESE_SIMPLIFIED)],
          "manifest: type 24, id 1, language 0x0804, the only one")
    if not keys:
        return
    data = res[keys[0]]
    declaration = re.match(rb"<\?xml[^>]*\?>", data.lstrip(b"\xef\xbb\xbf"))
    check(declaration is not None and re.search(rb'encoding="UTF-8"', declaration.group(0), re.I)
          and b'standalone="yes"' in declaration.group(0), "manifest: UTF-8 and standalone",
          repr(declaration and declaration.group(0)))
    data.decode("utf-8")  # must be valid UTF-8
    root = ET.fromstring(data)
    equal((root.tag, root.get("manifestVersion")), (ASM_V1 + "assembly", "1.0"),
          "manifest: an assembly of manifest version 1.0")
    identity = root.find(ASM_V1 + "assemblyIdentity")
    check(identity is not None and identity.get("type") == "win32"
          and identity.get("processorArchitecture") == "*" and bool(identity.get("name"))
          and re.fullmatch(r"\d+\.\d+\.\d+\.\d+", identity.get("version") or ""),
          "manifest: the program's own identity (win32, *, a name, four-part version)",
          repr(identity is not None and identity.attrib))
    dependencies = root.findall(f"{ASM_V1}dependency/{ASM_V1}dependentAssembly/{ASM_V1}assemblyIdentity")
    equal([d.attrib for d in dependencies], [{
        "type": "win32", "name": "Microsoft.Windows.Common-Controls", "version": "6.0.0.0",
        "processorArchitecture": "*", "publicKeyToken": "6595b64144ccf1df", "language": "*"}],
        "manifest: common controls 6.0.0.0, Microsoft's key")
    levels = root.findall(f"{ASM_V3}trustInfo/{ASM_V3}security/{ASM_V3}requestedPrivileges/"
                          f"{ASM_V3}requestedExecutionLevel")
    equal([l.attrib for l in levels], [{"level": "asInvoker", "uiAccess": "false"}],
          "manifest: asInvoker, no UI access")


def check_icon(res):
    groups = [k for k in res if k[0] == RT_GROUP_ICON]
    equal(groups, [(RT_GROUP_ICON, "MAINICON", CHINESE_SIMPLIFIED)],
          "icon group MAINICON, language 0x0804, the only one")
    if not groups:
        return
    group = res[groups[0]]
    reserved, kind, count = struct.unpack_from("<HHH", group)
    equal((reserved, kind, count), (0, 1, 1), "icon group: one image")
    width, height, colours, _, planes, bits, size, image_id = struct.unpack_from("<BBBBHHIH", group, 6)
    equal((width, height, planes, bits), (32, 32, 1, 32), "icon: 32 x 32 at 32 bits per pixel")
    images = [k for k in res if k[0] == RT_ICON and k[1] == image_id]
    equal(len(images), 1, "icon: its image is there")
    if not images:
        return
    image = res[images[0]]
    equal(len(image), size, "icon: the image has the size its group gives")
    header = struct.unpack_from("<IiiHHI", image)
    equal(header, (40, 32, 64, 1, 32, 0), "icon: a 32 x 32 bitmap with its mask, uncompressed")
    pixels = image[40:40 + 32 * 32 * 4]
    mask = image[40 + 32 * 32 * 4:]
    equal(len(mask), 32 * 4, "icon: a 1-bit mask follows the colours")
    check(all(a == 0 for a in pixels[3::4]), "icon: the alpha channel is zero throughout")

    def at(x, y):  # from the top left, as in the drawing
        row = 31 - y
        transparent = mask[row * 4 + x // 8] >> (7 - x % 8) & 1
        b, g, r, _ = pixels[(row * 32 + x) * 4:(row * 32 + x) * 4 + 4]
        return bool(transparent), (r, g, b)

    # Points of the drawing in packaging/floordraw.svg: outside it, the page, a
    # list line, the red badge and its yellow star.
    check(at(0, 0)[0] and at(31, 31)[0] and at(28, 3)[0], "icon: outside the drawing is transparent")
    transparent, page = at(10, 4)
    check(not transparent and min(page) > 240, "icon: the page is white", repr(page))
    transparent, line = at(12, 8)
    check(not transparent and 130 < line[0] < 180 and line[2] > line[0], "icon: a grey-blue list line",
          repr(line))
    transparent, badge = at(17, 22)
    check(not transparent and badge[0] > 200 and badge[1] < 90, "icon: the red badge", repr(badge))
    transparent, star = at(22, 21)
    check(not transparent and star[0] > 230 and star[1] > 190 and star[2] < 110,
          "icon: the yellow star", repr(star))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("exe")
    parser.add_argument("--machine", choices=["i386", "amd64"], required=True)
    parser.add_argument("--name", required=True)
    parser.add_argument("--copyright", required=True)
    args = parser.parse_args()

    pe = pefile.PE(args.exe)
    machine = {"i386": 0x14C, "amd64": 0x8664}[args.machine]
    equal(pe.FILE_HEADER.Machine, machine, f"machine {args.machine}")
    equal(pe.OPTIONAL_HEADER.Subsystem, 2, "a GUI program: no console opens")
    dlls = sorted(entry.dll.decode().lower() for entry in pe.DIRECTORY_ENTRY_IMPORT)
    print(f"     imports: {' '.join(dlls)}")
    check(set(dlls) <= SYSTEM_DLLS, "imports only system DLLs", repr(sorted(set(dlls) - SYSTEM_DLLS)))
    res = resources(pe)
    check_version(pe, res, args)
    check_manifest(res, args)
    check_icon(res)
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
