// The Files page and the sidebar's count.
export { FilesPage, type FilesPageProps, useFilesCount } from "./FilesPage";
