import { fileLook, previewKind, serverPreviewKind, type FileLike } from "./kinds";

const f = (name: string, contentType = "", clip?: FileLike["clip"]): FileLike => ({
  name,
  contentType,
  clip,
});

describe("previewKind", () => {
  it.each([
    // Clips go by their clip kind, whatever the file says.
    [f("Voice message.webm", "audio/webm", { kind: "audio_clip" }), "audio_clip"],
    [f("Video message.mp4", "video/mp4", { kind: "video_clip" }), "video"],
    [f("Voice.mp4", "video/mp4", {}), "video"],
    [f("logo.svg", "image/svg+xml"), "svg"],
    [f("logo.SVG", "application/octet-stream"), "svg"],
    [f("photo", "IMAGE/PNG; charset=binary"), "image"],
    [f("photo.jpg", "image/jpg"), "image"],
    [f("photo.avif", ""), "image"],
    [f("photo.webp", "application/octet-stream"), "image"],
    // Media extensions count only when the type says nothing.
    [f("photo.png", "text/plain"), "text"],
    [f("scan.tiff", "image/tiff"), "none"],
    [f("paper", "application/pdf"), "pdf"],
    [f("paper.pdf", ""), "pdf"],
    [f("clip.mov", "application/octet-stream"), "video"],
    [f("anything", "video/x-matroska"), "video"],
    [f("song.flac", ""), "audio"],
    [f("notes.md", "text/plain"), "markdown"],
    [f("notes", "text/x-markdown"), "markdown"],
    [f("page.mdx", ""), "markdown"],
    [f("data.CSV", "application/octet-stream"), "csv"],
    [f("data.tsv", ""), "csv"],
    [f("sheet", "text/tab-separated-values"), "csv"],
    [f("main.rs", "application/octet-stream"), "text"],
    [f("config", "application/ld+json"), "text"],
    [f("script", "application/x-sh"), "text"],
    [f("any", "text/rtf"), "text"],
    [f("Dockerfile", ""), "text"],
    [f("LICENSE", ""), "text"],
    [f(".gitignore", ""), "text"],
    [f(".env", ""), "text"],
    [f("archive.zip", "application/zip"), "none"],
    // An extension longer than ten characters is no extension.
    [f("x.abcdefghijkl", ""), "none"],
    [f("", ""), "none"],
  ])("%o is %s", (file, kind) => {
    expect(previewKind(file)).toBe(kind);
  });
});

describe("serverPreviewKind", () => {
  it.each([
    [f("main.ts", "video/mp2t"), "text"],
    [f("notes.md", "application/octet-stream"), "text"],
    [f("README", ""), "text"],
    [f("output", "text/plain"), "text"],
    [f("paper.pdf", "application/pdf"), "pdf"],
    [f("photo.png", "image/png"), null],
    [f("Voice.webm", "audio/webm", { kind: "audio_clip" }), null],
    [f("transcript.txt", "text/plain", { kind: "video_clip" }), null],
    [f("blob.bin", "application/octet-stream"), null],
  ])("%o renders as %s", (file, kind) => {
    expect(serverPreviewKind(file)).toBe(kind);
  });
});

describe("fileLook", () => {
  it.each([
    [f("a.png", "image/png"), "image", "Image", "image"],
    [f("a.svg", "image/svg+xml"), "image", "Image", "image"],
    [f("v.mp4", "video/mp4"), "video", "Video", "video"],
    [f("Voice", "audio/webm", { kind: "audio_clip" }), "audio", "Audio", "music"],
    [f("p.pdf", "application/pdf"), "pdf", "PDF", "file-type"],
    [f("d.csv", "text/csv"), "sheet", "Sheet", "sheet"],
    [f("d.xlsx", "application/octet-stream"), "sheet", "Sheet", "sheet"],
    [f("d", "application/vnd.oasis.opendocument.spreadsheet"), "sheet", "Sheet", "sheet"],
    [f("deck.key", ""), "slides", "Slides", "presentation"],
    [
      f("deck", "application/vnd.openxmlformats-officedocument.presentationml.presentation"),
      "slides",
      "Slides",
      "presentation",
    ],
    [f("src.tgz", ""), "zip", "Archive", "file-archive"],
    [f("src", "application/x-7z-compressed"), "zip", "Archive", "file-archive"],
    [f("src", "application/x-gzip"), "zip", "Archive", "file-archive"],
    [f("README.md", "text/markdown"), "doc", "Doc", "file-text"],
    [f("notes.txt", "text/plain"), "doc", "Doc", "file-text"],
    [f("book.epub", ""), "doc", "Doc", "file-text"],
    [
      f("letter", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"),
      "doc",
      "Doc",
      "file-text",
    ],
    [f("main.go", "text/x-go"), "code", "Code", "file-code-2"],
    [f("Makefile", ""), "code", "Code", "file-code-2"],
    [f("blob.bin", "application/octet-stream"), "file", "File", "file"],
  ])("%o looks like %s", (file, kind, label, icon) => {
    expect(fileLook(file)).toEqual({ kind, label, icon });
  });
});
