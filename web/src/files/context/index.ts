// The file context: opens the viewer, picks files for the composer, shares files elsewhere.
// (Contract stub: the owner replaces it and keeps the names.)
export { FileContextProvider, useFileContext, type FileContextValue } from "./FileContext";
