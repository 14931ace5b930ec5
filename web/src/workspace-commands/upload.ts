// A skill's files from what the user picked: a folder's files or one .zip, checked and encoded.
import {
  blobSource,
  checkSkill,
  encodeFiles,
  folderPath,
  isIgnoredPath,
  readZip,
  streamInflate,
  type Inflate,
  type SkillFile,
} from "../lib/zip";
import type { SkillUpload } from "../agents/clients/tools";

/** A picked folder's file: the browser gives its path under the folder's parent. */
export type FolderFile = Blob & { name: string; webkitRelativePath?: string };

export async function readFolder(picked: readonly FolderFile[]): Promise<SkillUpload> {
  const kept = picked
    .map((file) => ({ file, path: folderPath(file.webkitRelativePath || file.name) }))
    .filter((f) => !isIgnoredPath(f.path));
  // Sizes are known before anything is read: a folder too big is refused at once.
  checkSkill(kept.map((f) => f.file));
  const files: SkillFile[] = await Promise.all(
    kept.map(async (f) => ({ path: f.path, bytes: new Uint8Array(await f.file.arrayBuffer()) })),
  );
  return { files: encodeFiles(files) };
}

export async function readZipFile(
  file: Blob,
  inflate: Inflate = streamInflate,
): Promise<SkillUpload> {
  const files = await readZip(blobSource(file), inflate);
  checkSkill(files.map((f) => ({ size: f.bytes.length })));
  return { files: encodeFiles(files) };
}
