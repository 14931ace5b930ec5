// How long an assertion waits on the machine's work (the page, the stand-in server, a browser's
// media) before it fails. A wait ends as soon as its condition holds, so a long limit costs a
// fast machine nothing and keeps a busy one from failing a sound test.
export const WAIT_MS = 15_000;
