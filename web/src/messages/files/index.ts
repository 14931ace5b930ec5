export { FilesBlock, type FilesBlockProps } from "./FilesBlock";
export { fileIcon, groupFiles, type FileGroups } from "./fileKinds";
