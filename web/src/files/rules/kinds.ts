// How a file is told apart: its preview kind (what the viewer and previews do with it) and its
// look (the icon and label lists and chips show).
import type { IconName } from "../../ui";

export interface FileLike {
  name?: string;
  contentType?: string;
  clip?: { kind?: string } | null;
}

/** A recorded clip is "audio_clip" (voice) or "video"; the viewer gives clips their player. */
export type PreviewKind =
  "audio_clip" | "video" | "svg" | "image" | "pdf" | "audio" | "markdown" | "csv" | "text" | "none";

const IMAGE_TYPES = new Set(["png", "jpeg", "jpg", "gif", "webp", "avif", "bmp"]);
const IMAGE_EXTENSIONS = IMAGE_TYPES;
const VIDEO_EXTENSIONS = new Set(["mp4", "m4v", "mov", "webm"]);
const AUDIO_EXTENSIONS = new Set(["mp3", "m4a", "aac", "wav", "ogg", "oga", "opus", "flac"]);
const MARKDOWN_TYPES = new Set(["text/markdown", "text/x-markdown"]);
const MARKDOWN_EXTENSIONS = new Set(["md", "markdown", "mdx"]);
const CSV_TYPES = new Set(["text/csv", "text/tab-separated-values"]);
const CSV_EXTENSIONS = new Set(["csv", "tsv"]);
const TEXT_APPLICATION_TYPES = new Set(
  "json ld+json xml javascript x-javascript typescript x-sh x-yaml yaml toml sql"
    .split(" ")
    .map((sub) => `application/${sub}`),
);
const TEXT_EXTENSIONS = new Set(
  (
    "txt log json jsonl yaml yml toml ini conf cfg env xml html htm css scss less js jsx mjs cjs " +
    "ts tsx py rb go rs swift kt kts java scala c h cc cpp hpp cs php sh bash zsh fish ps1 sql " +
    "lua r dart vue svelte graphql proto tf gradle diff patch"
  ).split(" "),
);
const TEXT_NAMES = new Set(["dockerfile", "makefile", "license", "readme", ".gitignore", ".env"]);

/** The content type without parameters, lower-cased. */
export function baseType(file: FileLike): string {
  return (file.contentType ?? "").split(";")[0]!.trim().toLowerCase();
}

/** The name's extension of 1 to 10 letters or digits, lower-cased; "" when it has none. */
export function extensionOf(name: string | undefined): string {
  return /\.([a-z0-9]{1,10})$/i.exec(name ?? "")?.[1]?.toLowerCase() ?? "";
}

export function previewKind(file: FileLike): PreviewKind {
  if (file.clip) return file.clip.kind === "audio_clip" ? "audio_clip" : "video";
  const type = baseType(file);
  const ext = extensionOf(file.name);
  // Extensions speak for media only when the type says nothing.
  const generic = type === "" || type === "application/octet-stream";
  if (type === "image/svg+xml" || ext === "svg") return "svg";
  if (
    (type.startsWith("image/") && IMAGE_TYPES.has(type.slice(6))) ||
    (generic && IMAGE_EXTENSIONS.has(ext))
  )
    return "image";
  if (type === "application/pdf" || (generic && ext === "pdf")) return "pdf";
  if (type.startsWith("video/") || (generic && VIDEO_EXTENSIONS.has(ext))) return "video";
  if (type.startsWith("audio/") || (generic && AUDIO_EXTENSIONS.has(ext))) return "audio";
  if (MARKDOWN_TYPES.has(type) || MARKDOWN_EXTENSIONS.has(ext)) return "markdown";
  if (CSV_TYPES.has(type) || CSV_EXTENSIONS.has(ext)) return "csv";
  if (
    type.startsWith("text/") ||
    TEXT_APPLICATION_TYPES.has(type) ||
    TEXT_EXTENSIONS.has(ext) ||
    TEXT_NAMES.has((file.name ?? "").trim().toLowerCase())
  )
    return "text";
  return "none";
}

export function isTextPreviewable(kind: PreviewKind): boolean {
  return kind === "text" || kind === "markdown" || kind === "csv";
}

/** The preview the server renders for a file: text, pdf or none. */
export function serverPreviewKind(file: FileLike): "text" | "pdf" | null {
  if (file.clip) return null;
  // The server goes by the name first, so a .ts file sent as video/mp2t still reads as text.
  if (isTextPreviewable(previewKind({ name: file.name }))) return "text";
  const kind = previewKind(file);
  if (isTextPreviewable(kind)) return "text";
  return kind === "pdf" ? "pdf" : null;
}

export type LookKind =
  "image" | "video" | "audio" | "pdf" | "sheet" | "slides" | "zip" | "doc" | "code" | "file";

export interface FileLook {
  kind: LookKind;
  label: string;
  icon: IconName;
}

const LOOKS: Record<LookKind, FileLook> = {
  image: { kind: "image", label: "Image", icon: "image" },
  video: { kind: "video", label: "Video", icon: "video" },
  audio: { kind: "audio", label: "Audio", icon: "music" },
  pdf: { kind: "pdf", label: "PDF", icon: "file-type" },
  sheet: { kind: "sheet", label: "Sheet", icon: "sheet" },
  slides: { kind: "slides", label: "Slides", icon: "presentation" },
  zip: { kind: "zip", label: "Archive", icon: "file-archive" },
  doc: { kind: "doc", label: "Doc", icon: "file-text" },
  code: { kind: "code", label: "Code", icon: "file-code-2" },
  file: { kind: "file", label: "File", icon: "file" },
};

const SHEET_EXTENSIONS = new Set(["xls", "xlsx", "ods", "numbers"]);
const SLIDES_EXTENSIONS = new Set(["ppt", "pptx", "key", "odp"]);
const ARCHIVE_EXTENSIONS = new Set(["zip", "gz", "tgz", "tar", "rar", "7z"]);
const ARCHIVE_TYPES = /^application\/(zip|x-7z|x-rar|x-tar|x-gzip)/;
const DOC_EXTENSIONS = new Set(["doc", "docx", "odt", "rtf", "pages", "txt", "epub"]);

function lookKind(file: FileLike): LookKind {
  const kind = previewKind(file);
  const type = baseType(file);
  const ext = extensionOf(file.name);
  switch (kind) {
    case "image":
    case "svg":
      return "image";
    case "video":
      return "video";
    case "audio":
    case "audio_clip":
      return "audio";
    case "pdf":
      return "pdf";
  }
  if (kind === "csv" || SHEET_EXTENSIONS.has(ext) || type.includes("spreadsheet")) return "sheet";
  if (SLIDES_EXTENSIONS.has(ext) || type.includes("presentation")) return "slides";
  if (ARCHIVE_EXTENSIONS.has(ext) || ARCHIVE_TYPES.test(type)) return "zip";
  if (kind === "markdown" || DOC_EXTENSIONS.has(ext) || type.includes("wordprocessing"))
    return "doc";
  return kind === "text" ? "code" : "file";
}

/** The icon and label a file is shown with. */
export function fileLook(file: FileLike): FileLook {
  return LOOKS[lookKind(file)];
}
