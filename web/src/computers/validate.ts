// Forms checked before a value goes into a set-up script or a native command.
export { COMPUTER_TOKEN_PREFIX, isComputerToken } from "../lib/computerToken";

const SERVER_MAX = 2048;
// No whitespace, quotes, backtick, backslash or shell operators anywhere after the scheme.
const SERVER_PATTERN = /^https?:\/\/[^\s'"`\\$;|&<>()]*$/;
const DISTRO_PATTERN = /^[A-Za-z0-9][A-Za-z0-9._-]{0,63}$/;

export function isServerAddress(text: string): boolean {
  return text.length <= SERVER_MAX && SERVER_PATTERN.test(text);
}

export function isDistroName(text: string): boolean {
  return DISTRO_PATTERN.test(text);
}
