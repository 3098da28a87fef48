#!/usr/bin/env python3
"""Inspects the built deliverables as files (no Wine needed).

check_deliverables.py BIN_DIR ARCH   (ARCH: i686 or x86_64)

Checks: the machine type; no import of a mingw runtime DLL (static build);
Schedlet.dll exports exactly GetSchedletInfo/DeleteSchedlet/AddSchedlet with
ordinals 1-3 and undecorated names, nothing by ordinal only, and (32-bit) each
export returns with `ret 8` as stdcall; Vantrel.exe carries resources of the named
type "100" with ids 101-104, each packed (tools/pack_resource.py) and
unpacking to the built VantrelUpdate.exe, Schedlet.dll and language tables
byte for byte, a version resource 1.5.6.4 with the single
translation 0412/949, and a manifest asking for administrator rights;
VantrelUpdate.exe's manifest runs as invoker; no file carries debug sections
(.debug_*, .stab*: release files are stripped); no file imports a library that
the loader would look for in the program folder (VERSION.dll, WININET.dll,
SHLWAPI.dll, WS2_32.dll: they are loaded at run time from the system folder
instead); the 32-bit files stay under their size ceilings. Prints 'N passed,
N failed'.
"""
import struct
import sys
from pathlib import Path

from pack_resource import unpack

RT_VERSION, RT_MANIFEST = 16, 24

# Functions that Windows XP lacks; importing one stops a program from loading there.
VISTA_ONLY = {
    "GetTickCount64", "InitOnceExecuteOnce", "InitOnceBeginInitialize", "InitializeConditionVariable",
    "SleepConditionVariableCS", "SleepConditionVariableSRW", "WakeConditionVariable",
    "WakeAllConditionVariable", "InitializeSRWLock", "AcquireSRWLockExclusive", "AcquireSRWLockShared",
    "ReleaseSRWLockExclusive", "ReleaseSRWLockShared", "TryAcquireSRWLockExclusive", "CreateSymbolicLinkW",
    "GetFinalPathNameByHandleW", "RegDeleteTreeW", "RegGetValueW", "SHGetKnownFolderPath", "TaskDialogIndirect",
    "TaskDialog", "CompareStringEx", "LCIDToLocaleName", "LocaleNameToLCID", "GetUserDefaultLocaleName",
    "CancelIoEx", "QueryFullProcessImageNameW", "SetFileInformationByHandle", "GetFileInformationByHandleEx",
    "FlsAlloc", "FlsGetValue", "FlsSetValue", "FlsFree", "CreateEventExW", "CreateMutexExW", "CreateSemaphoreExW",
    "GetErrorMode", "GetThreadId", "ChangeWindowMessageFilter", "SetProcessDPIAware", "GetUserDefaultUILanguage2",
    "InterlockedCompareExchange64", "RegSetKeyValueW", "RegCopyTreeW", "GetLocaleInfoEx", "GetDurationFormatEx",
}


# Libraries that are not known to the loader on every supported system, so a
# static import of one is first looked for in the program's own folder, where
# a planted copy would run with the program's rights. They are loaded at run
# time by their full system-folder path instead.
SEARCHED_IMPORTS = {
    "version.dll",
    "wininet.dll",  # a known library from Windows 7 on only: XP and Vista search it
    "shlwapi.dll",  # not known on Windows XP
    "ws2_32.dll",   # not known on Windows XP
}


class PE:
    def __init__(self, path):
        self.data = Path(path).read_bytes()
        d = self.data
        pe = struct.unpack_from("<I", d, 0x3C)[0]
        assert d[pe:pe + 4] == b"PE\0\0", "not a PE file"
        self.machine, nsec = struct.unpack_from("<HH", d, pe + 4)
        opt_size = struct.unpack_from("<H", d, pe + 20)[0]
        opt = pe + 24
        magic = struct.unpack_from("<H", d, opt)[0]
        dd = opt + (96 if magic == 0x10B else 112)
        self.dirs = [struct.unpack_from("<II", d, dd + 8 * i) for i in range(16)]
        self.sections = []
        self.section_names = []
        symtab, nsyms = struct.unpack_from("<II", d, pe + 12)
        strtab = symtab + 18 * nsyms if symtab else 0
        sec = opt + opt_size
        for i in range(nsec):
            raw = d[sec + 40 * i:sec + 40 * i + 8].rstrip(b"\0")
            vsize, va, rsize, rptr = struct.unpack_from("<IIII", d, sec + 40 * i + 8)
            self.sections.append((va, max(vsize, rsize), rptr))
            self.section_names.append(self.section_name(raw, strtab))

    def section_name(self, raw, strtab):
        """A name longer than 8 characters is "/offset" into the COFF string table."""
        name = raw.decode("latin-1")
        if name.startswith("/") and name[1:].isdigit():
            o = strtab + int(name[1:])
            if strtab and o < len(self.data):
                return self.data[o:self.data.find(b"\0", o)].decode("latin-1")
            return name + " (long name without string table)"
        return name

    def off(self, rva):
        for va, size, ptr in self.sections:
            if va <= rva < va + size:
                return rva - va + ptr
        raise ValueError("rva outside sections")

    def cstr(self, rva):
        o = self.off(rva)
        return self.data[o:self.data.index(b"\0", o)].decode("latin-1")

    def imports(self):
        rva, size = self.dirs[1]
        names, o = [], self.off(rva) if rva else None
        while o is not None:
            name_rva = struct.unpack_from("<I", self.data, o + 12)[0]
            if name_rva == 0:
                break
            names.append(self.cstr(name_rva).lower())
            o += 20
        return names

    def imported_functions(self):
        """Names of the functions imported by name, from every DLL."""
        rva, size = self.dirs[1]
        out, o = [], self.off(rva) if rva else None
        wide = self.machine == 0x8664
        while o is not None:
            lookup, _, _, name_rva, thunk = struct.unpack_from("<IIIII", self.data, o)
            if name_rva == 0:
                break
            t = self.off(lookup or thunk)
            while True:
                entry = struct.unpack_from("<Q" if wide else "<I", self.data, t)[0]
                if entry == 0:
                    break
                if not entry >> (63 if wide else 31):  # by name, not by ordinal
                    out.append(self.cstr((entry & 0x7FFFFFFF) + 2))
                t += 8 if wide else 4
            o += 20
        return out

    def export_table(self):
        """(ordinal base, number of functions, {name: (ordinal, code rva)})."""
        rva, size = self.dirs[0]
        if not rva:
            return 0, 0, {}
        o = self.off(rva)
        base, nfunc, nnames, funcs_rva, names_rva, ords_rva = struct.unpack_from("<IIIIII", self.data, o + 16)
        out = {}
        for i in range(nnames):
            name = self.cstr(struct.unpack_from("<I", self.data, self.off(names_rva) + 4 * i)[0])
            index = struct.unpack_from("<H", self.data, self.off(ords_rva) + 2 * i)[0]
            code = struct.unpack_from("<I", self.data, self.off(funcs_rva) + 4 * index)[0]
            out[name] = (index + base, code)
        return base, nfunc, out

    def exports(self):
        return {name: ordinal for name, (ordinal, _) in self.export_table()[2].items()}

    def returns_popping(self, rva, nbytes, window=512):
        """True when the code at rva holds a `ret nbytes` (C2 nn 00) within `window` bytes:
        a stdcall function removes its own arguments, a cdecl one ends with a plain ret."""
        o = self.off(rva)
        return b"\xC2" + struct.pack("<H", nbytes) in self.data[o:o + window]

    def resources(self):
        """{(type, id): bytes}; type is an int or a str for named types."""
        rva, size = self.dirs[2]
        if not rva:
            return {}
        root = self.off(rva)
        d = self.data

        def entries(o):
            named, ids = struct.unpack_from("<HH", d, o + 12)
            for i in range(named + ids):
                name, target = struct.unpack_from("<II", d, o + 16 + 8 * i)
                if name & 0x80000000:
                    so = root + (name & 0x7FFFFFFF)
                    n = struct.unpack_from("<H", d, so)[0]
                    key = d[so + 2:so + 2 + 2 * n].decode("utf-16-le")
                else:
                    key = name
                yield key, target

        out = {}
        for tkey, t in entries(root):
            for nkey, n in entries(root + (t & 0x7FFFFFFF)):
                for _, leaf in entries(root + (n & 0x7FFFFFFF)):
                    drva, dsize = struct.unpack_from("<II", d, root + leaf)
                    o = self.off(drva)
                    out[(tkey, nkey)] = d[o:o + dsize]
        return out


results = []


def check(name, ok, detail=""):
    results.append(ok)
    print(("ok   " if ok else "FAIL ") + name + ("" if ok else f"  ({detail})"))


# Size ceilings of the shipped 32-bit release files, in bytes. Vantrel.exe
# carries the other two as resources, so its figure is what the user
# downloads. The 64-bit build is for tests and is not built for size.
SIZE_CEILINGS_I686 = {
    # 962,560 bytes measured with the carried files packed and the sections
    # page-aligned in the file (so that Wine maps rather than reads it);
    # never above 1,000,000 bytes.
    "Vantrel.exe": 964 * 1024,
    "VantrelUpdate.exe": 264 * 1024,
    "Schedlet.dll": 168 * 1024,
}


def check_sizes(bindir, arch):
    # The file dialog's library is loaded when a file is first chosen, not at start.
    for name in ("Vantrel.exe", "VantrelUpdate.exe"):
        check(f"{name}: no static comdlg32.dll import", "comdlg32.dll" not in PE(bindir / name).imports())
    if arch != "i686":
        return
    for name, ceiling in SIZE_CEILINGS_I686.items():
        size = (bindir / name).stat().st_size
        check(f"{name}: {size:,} bytes, at most {ceiling:,}", size <= ceiling, f"{size - ceiling:,} bytes over")


def main():
    bindir, arch = Path(sys.argv[1]), sys.argv[2]
    machine = {"i686": 0x14C, "x86_64": 0x8664}[arch]
    runtime = {"libstdc++-6.dll", "libgcc_s_dw2-1.dll", "libgcc_s_seh-1.dll", "libwinpthread-1.dll"}
    files = {n: PE(bindir / n) for n in ("Vantrel.exe", "VantrelUpdate.exe", "Schedlet.dll")}
    for name, pe in files.items():
        check(f"{name}: machine {arch}", pe.machine == machine, hex(pe.machine))
        bad = runtime.intersection(pe.imports())
        check(f"{name}: no mingw runtime DLL", not bad, ", ".join(sorted(bad)))
        searched = SEARCHED_IMPORTS.intersection(pe.imports())
        check(f"{name}: no static import searched in the program folder", not searched,
              ", ".join(sorted(searched)))
        debug = [n for n in pe.section_names if n.startswith((".debug", ".zdebug", ".stab", "/"))]
        check(f"{name}: stripped (no debug sections)", not debug, ", ".join(debug))
        if name != "Schedlet.dll":  # the library is only loaded on Vista and later
            late = VISTA_ONLY.intersection(pe.imported_functions())
            check(f"{name}: loads on Windows XP (no Vista-only import)", not late, ", ".join(sorted(late)))

    ex = files["Schedlet.dll"].exports()
    want = {"GetSchedletInfo": 1, "DeleteSchedlet": 2, "AddSchedlet": 3}
    check("Schedlet.dll: exports and ordinals", ex == want, repr(ex))
    base, nfunc, table = files["Schedlet.dll"].export_table()
    check("Schedlet.dll: no export by ordinal only", (base, nfunc) == (1, 3), f"base {base}, {nfunc} functions")
    if arch == "i686":
        cdecl = [n for n, (_, rva) in table.items() if not files["Schedlet.dll"].returns_popping(rva, 8)]
        check("Schedlet.dll: exports are stdcall (ret 8)", not cdecl, ", ".join(cdecl))

    res = files["Vantrel.exe"].resources()
    carried = {}
    for rid in (101, 102, 103, 104):
        try:
            carried[rid] = unpack(res.get(("100", rid), b""))
            check(f"Vantrel.exe: \"100\"/{rid} unpacks whole", True)
        except ValueError as e:
            carried[rid] = b""
            check(f"Vantrel.exe: \"100\"/{rid} unpacks whole", False, str(e))
    update = (bindir / "VantrelUpdate.exe").read_bytes()
    sched = (bindir / "Schedlet.dll").read_bytes()
    check("Vantrel.exe: \"100\"/101 is VantrelUpdate.exe", carried[101] == update)
    check("Vantrel.exe: \"100\"/102 is Schedlet.dll", carried[102] == sched)
    ko, en = carried[103], carried[104]
    # The encoded tables of the same build, when the build folder holds them.
    lang = bindir.parent / "resources" / "lang"
    for rid, name in ((103, "Korean.dat"), (104, "English.dat")):
        if (lang / name).is_file():
            check(f"Vantrel.exe: \"100\"/{rid} is {name}", carried[rid] == (lang / name).read_bytes())
    check("Vantrel.exe: \"100\"/103 Korean table in code page 949",
          b"[Vantrel]" in ko and "업데이트".encode("cp949") in ko)
    check("Vantrel.exe: \"100\"/104 English table in ASCII",
          b"[Vantrel]" in en and all(b < 0x80 for b in en))
    ver = next((v for (t, _), v in res.items() if t == RT_VERSION), b"")
    vtext = ver.decode("utf-16-le", errors="replace")
    fixed = ver.find(struct.pack("<I", 0xFEEF04BD))
    fv = struct.unpack_from("<IIII", ver, fixed + 8) if fixed >= 0 else (0, 0, 0, 0)
    check("Vantrel.exe: fixed file and product version 1.5.6.4",
          fv == (0x00010005, 0x00060004, 0x00010005, 0x00060004), repr(fv))
    check("Vantrel.exe: FileVersion text 1.5.6.4 in block 041203b5",
          "041203b5" in vtext.lower() and "1.5.6.4" in vtext)
    check("Vantrel.exe: only translation 0412/949",
          ver.count(struct.pack("<HH", 0x412, 949)) == 1 and
          ver.find(struct.pack("<HH", 0x412, 949)) == len(ver) - 4, "")
    man = next((v for (t, _), v in res.items() if t == RT_MANIFEST), b"")
    check("Vantrel.exe: manifest requireAdministrator + Common-Controls 6",
          b'level="requireAdministrator"' in man and b"Microsoft.Windows.Common-Controls" in man)
    uman = next((v for (t, _), v in files["VantrelUpdate.exe"].resources().items() if t == RT_MANIFEST), b"")
    check("VantrelUpdate.exe: manifest asInvoker", b'level="asInvoker"' in uman)

    check_sizes(bindir, arch)

    failed = results.count(False)
    print(f"deliverables ({arch}): {len(results) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
