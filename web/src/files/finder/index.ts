// "Attach a file": the composer's finder.
export { AttachFinder, type AttachFinderProps } from "./AttachFinder";
