// Reading a skill from a picked folder or .zip file.
export {
  readZip,
  bytesSource,
  blobSource,
  streamInflate,
  isUnsafeName,
  unreadableMethod,
  NOT_A_ZIP,
  DAMAGED,
  PASSWORD,
  type Inflate,
  type ZipSource,
} from "./zip";
export {
  SKILL_MAX_BYTES,
  SKILL_MAX_FILES,
  EMPTY,
  TOO_MANY,
  TOO_BIG,
  SkillError,
  isIgnoredPath,
  folderPath,
  checkSkill,
  toBase64,
  encodeFiles,
  type SkillFile,
} from "./skill";
export { crc32 } from "./crc32";
