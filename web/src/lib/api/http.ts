// The page's own doors to the network, so tests can replace them.

export type FetchFn = (input: string, init?: RequestInit) => Promise<Response>;
export type XhrFactory = () => XMLHttpRequest;

let fetchImpl: FetchFn | null = null;
let xhrImpl: XhrFactory | null = null;

export function httpFetch(input: string, init?: RequestInit): Promise<Response> {
  return (fetchImpl ?? ((i, o) => globalThis.fetch(i, o)))(input, init);
}

export function newXhr(): XMLHttpRequest {
  return xhrImpl ? xhrImpl() : new XMLHttpRequest();
}

/** Replaces fetch for tests; null restores the browser's. */
export function setFetch(fn: FetchFn | null): void {
  fetchImpl = fn;
}

/** Replaces XMLHttpRequest for tests; null restores the browser's. */
export function setXhrFactory(fn: XhrFactory | null): void {
  xhrImpl = fn;
}
