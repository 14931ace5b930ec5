// The Files page and the sidebar's count. (Contract stub.)
export { FilesPage, type FilesPageProps, useFilesCount } from "./FilesPage";
