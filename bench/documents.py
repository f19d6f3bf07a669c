#!/usr/bin/env python3
"""Writes the benchmark's tree of documents and archives: DIR/archives/ holds zip, tar.gz,
tar.xz, tar.bz2 and tar.zst files (when zstd is installed), DIR/documents/ holds .docx, .odt,
.epub and .pdf files; 1,000 files in all, every one holding prose in which the rare word
"quokka" stands in a few members and the frequent word "the" everywhere."""
import gzip, io, os, random, shutil, subprocess, sys, tarfile, zipfile

root = sys.argv[1]
rng = random.Random(27)
WORDS = ("the of and to in is that for it as was with be by on not he this are or his from at "
         "which but have an they you were her she there been one all we their has would when "
         "what more if no out so said about into than them can only other time new some could "
         "these two may first then do any like my now over such our man me even most made after "
         "also did many before must through back years where much your way well down should "
         "because each just those people how too little state good very make world still own "
         "see men work long get here between both life being under never day same another know "
         "while last might us great old year off come since against go came right used take "
         "three").split()


def prose(lines, rare):
    out = []
    for i in range(lines):
        words = [rng.choice(WORDS) for _ in range(rng.randint(6, 14))]
        if rare and i % 97 == 5:
            words.insert(3, "quokka")
        out.append(" ".join(words).capitalize() + ".")
    return out


def text(lines, rare):
    return ("\n".join(prose(lines, rare)) + "\n").encode()


def members(n, rare):
    return [(f"dir{i % 3}/notes{i}.txt", text(rng.randint(80, 400), rare and i == 0)) for i in range(n)]


def write_zip(path, rare):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in members(8, rare):
            z.writestr(name, data)


def write_tar(path, mode, rare):
    with tarfile.open(path, mode) as t:
        for name, data in members(8, rare):
            info = tarfile.TarInfo(name)
            info.size = len(data)
            t.addfile(info, io.BytesIO(data))


def write_tar_zst(path, rare):
    plain = path[:-4]
    write_tar(plain, "w", rare)
    subprocess.run(["zstd", "-q", "--rm", "-f", plain, "-o", path], check=True)


def esc(s):
    return s.replace("&", "&amp;").replace("<", "&lt;")


def write_docx(path, rare):
    body = "".join(f"<w:p><w:r><w:t>{esc(p)}</w:t></w:r></w:p>" for p in prose(300, rare))
    doc = ('<?xml version="1.0" encoding="UTF-8"?><w:document xmlns:w="http://schemas.openxml'
           'formats.org/wordprocessingml/2006/main"><w:body>' + body + "</w:body></w:document>")
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", "<Types/>")
        z.writestr("word/document.xml", doc)


def write_odt(path, rare):
    body = "".join(f"<text:p>{esc(p)}</text:p>" for p in prose(300, rare))
    content = ('<?xml version="1.0"?><office:document-content xmlns:office="urn:oasis:names:tc:'
               'opendocument:xmlns:office:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:'
               'text:1.0"><office:body><office:text>' + body
               + "</office:text></office:body></office:document-content>")
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("mimetype", "application/vnd.oasis.opendocument.text")
        z.writestr("content.xml", content)


def write_epub(path, rare):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("mimetype", "application/epub+zip")
        z.writestr("META-INF/container.xml", '<container><rootfiles><rootfile full-path="c.opf"/>'
                   "</rootfiles></container>")
        items, refs = "", ""
        for c in range(4):
            body = "".join(f"<p>{esc(p)}</p>" for p in prose(80, rare and c == 2))
            z.writestr(f"ch{c}.xhtml", '<html xmlns="http://www.w3.org/1999/xhtml"><body>'
                       + body + "</body></html>")
            items += f'<item id="c{c}" href="ch{c}.xhtml"/>'
            refs += f'<itemref idref="c{c}"/>'
        z.writestr("c.opf", f"<package><manifest>{items}</manifest><spine>{refs}</spine></package>")


def write_pdf(path, rare):
    pages = [prose(40, rare and p == 1) for p in range(3)]
    objs = ["<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [%s] /Count %d >>" % (" ".join(f"{3 + 2 * i} 0 R" for i in range(3)), 3)]
    for i, lines in enumerate(pages):
        objs.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << "
                    f"/F1 9 0 R >> >> /Contents {4 + 2 * i} 0 R >>")
        stream = "BT /F1 9 Tf 11 TL 36 760 Td\n" + "".join(
            "(%s) Tj T*\n" % l.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)") for l in lines) + "ET"
        objs.append(f"<< /Length {len(stream)} >>\nstream\n{stream}\nendstream")
    objs.append("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
    out, offsets = "%PDF-1.4\n", []
    for n, o in enumerate(objs, 1):
        offsets.append(len(out))
        out += f"{n} 0 obj\n{o}\nendobj\n"
    xref = len(out)
    out += f"xref\n0 {len(objs) + 1}\n0000000000 65535 f \n" + "".join(f"{o:010d} 00000 n \n" for o in offsets)
    out += f"trailer\n<< /Size {len(objs) + 1} /Root 1 0 R >>\nstartxref\n{xref}\n%%EOF\n"
    open(path, "w").write(out)


kinds = [("archives", "zip", write_zip),
         ("archives", "tar.gz", lambda p, r: write_tar(p, "w:gz", r)),
         ("archives", "tar.xz", lambda p, r: write_tar(p, "w:xz", r)),
         ("archives", "tar.bz2", lambda p, r: write_tar(p, "w:bz2", r))]
if shutil.which("zstd"):
    kinds.append(("archives", "tar.zst", write_tar_zst))
kinds += [("documents", "docx", write_docx), ("documents", "odt", write_odt),
          ("documents", "epub", write_epub), ("documents", "pdf", write_pdf)]
for sub in ("archives", "documents"):
    os.makedirs(os.path.join(root, sub), exist_ok=True)
for i in range(1000):
    sub, ext, write = kinds[i % len(kinds)]
    write(os.path.join(root, sub, f"f{i:04d}.{ext}"), i % 7 == 0)
