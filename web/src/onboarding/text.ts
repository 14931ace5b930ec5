// Invite codes, invite addresses and the names the live preview shows.

export const CODE_LENGTH = 8;

/** The code's own characters: A-Z and 0-9 of what was typed, lower case raised, at most 8. */
export function cleanCode(typed: string): string {
  // Filtered before raising: some letters (ß, ﬁ) turn into Latin capitals when upper-cased.
  return typed
    .replace(/[^A-Za-z0-9]/g, "")
    .toUpperCase()
    .slice(0, CODE_LENGTH);
}

/** The code as shown and sent: a "-" after the first four characters. */
export function showCode(code: string): string {
  return code.length > 4 ? `${code.slice(0, 4)}-${code.slice(4)}` : code;
}

export function firstName(name: string | null | undefined): string {
  return (name ?? "").trim().split(/\s+/)[0] ?? "";
}

/** Something, "@", something, ".", something. */
export function isInviteAddress(typed: string): boolean {
  return /^.+@.+\..+$/.test(typed.trim());
}

/** Addresses as typed in one field: split at white space, commas and semicolons, once each. */
export function splitAddresses(typed: string): string[] {
  const out: string[] = [];
  const seen = new Set<string>();
  for (const address of typed.split(/[\s,;]+/)) {
    const key = address.toLowerCase();
    if (address && !seen.has(key)) {
      seen.add(key);
      out.push(address);
    }
  }
  return out;
}

/** The link that signs up and joins in one go; the code is encoded so it stays one path part. */
export function inviteLink(server: string, code: string): string {
  return `${server}/join/${encodeURIComponent(code)}`;
}

/** The typed addresses that would go out: valid, lower-cased, once each, not already sent. */
export function addressesToSend(typed: readonly string[], sent: readonly string[]): string[] {
  const out: string[] = [];
  for (const raw of typed) {
    if (!isInviteAddress(raw)) continue;
    const address = raw.trim().toLowerCase();
    if (!sent.includes(address) && !out.includes(address)) out.push(address);
  }
  return out;
}

export function sendButtonText(count: number): string {
  if (count === 0) return "Send invites";
  return `Send ${count} ${count === 1 ? "invite" : "invites"}`;
}

/** An address as a name: its local part with a capital. */
export function nameFromAddress(address: string): string {
  const local = address.trim().split("@")[0] ?? "";
  return local ? local[0]!.toUpperCase() + local.slice(1) : "";
}

/** The workspace tile: first letters of up to two words, upper case, else "?". */
export function tileLetters(name: string): string {
  const letters = name
    .trim()
    .split(/\s+/)
    .filter(Boolean)
    .slice(0, 2)
    .map((word) => [...word][0]!)
    .join("")
    .toUpperCase();
  return letters || "?";
}

/** The handle a typed agent name would get: lower case, every other character a "-". */
export function handleFromName(name: string): string {
  return name
    .trim()
    .toLowerCase()
    .replace(/[^a-z0-9]/g, "-");
}

export const PREVIEW_PEOPLE = 5;

/** The people column: the user, the workspace's people, then invited and typed addresses. */
export function previewPeople(input: {
  people: readonly { name: string }[];
  invited: readonly string[];
  typed: readonly string[];
}): string[] {
  const names = ["You", ...input.people.map((p) => p.name)];
  const addresses = [...input.invited];
  for (const a of addressesToSend(input.typed, input.invited)) addresses.push(a);
  for (const a of addresses) names.push(nameFromAddress(a));
  return names.slice(0, PREVIEW_PEOPLE);
}

/** "a@x.com", "a@x.com and b@y.com", "a, b and c". */
export function listAddresses(addresses: readonly string[]): string {
  if (addresses.length <= 1) return addresses[0] ?? "";
  return `${addresses.slice(0, -1).join(", ")} and ${addresses.at(-1)}`;
}

/** The server's address without its scheme. */
export function withoutScheme(server: string): string {
  return server.replace(/^https?:\/\//i, "");
}
