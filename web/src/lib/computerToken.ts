// Computer tokens are issued by the workspace server for one computer. The desktop program
// checks the same form before it hands a token to the gateway (native/src/gateway_commands.hpp
// keeps the same prefix).

/** The fixed prefix every computer token begins with. */
export const COMPUTER_TOKEN_PREFIX = "pc_";

/** The prefix, then 20 to 200 ASCII letters, digits, "-" and "_". */
export const COMPUTER_TOKEN_PATTERN = /^pc_[A-Za-z0-9_-]{20,200}$/;

export function isComputerToken(text: string): boolean {
  return COMPUTER_TOKEN_PATTERN.test(text);
}

/** The fixed prefix the server puts before every relay token; only its hint is shown after. */
export const RELAY_TOKEN_PREFIX = "rly_";

/** The fixed prefix the server puts before every personal API token; only its hint is shown after. */
export const API_TOKEN_PREFIX = "pat_";
