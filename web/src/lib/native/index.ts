export {
  Channel,
  emitTo,
  errorText,
  inDesktopShell,
  invoke,
  invokePlugin,
  listen,
  notInShell,
  windowLabel,
} from "./bridge";
export type { NativeEvent, RawOptions, Unlisten } from "./bridge";
