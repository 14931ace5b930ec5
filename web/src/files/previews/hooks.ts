// The cards' hooks: whether previews are offered, nearness to view, loads and overflow.
import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  useSyncExternalStore,
  type RefObject,
} from "react";
import { FILE_PREVIEWS_EVENT, readFilePreviews } from "../../desktop";
import { hasFeature } from "../../lib/api/features";
import { useLive } from "../../lib/live";
import { scrollRoot } from "../../ui/virtual";
import { loadHighlighter, type Highlight } from "../highlight";
import type { FilesClient, ServerPreview } from "../client";

function subscribeSetting(changed: () => void): () => void {
  window.addEventListener(FILE_PREVIEWS_EVENT, changed);
  return () => window.removeEventListener(FILE_PREVIEWS_EVENT, changed);
}

/** Previews are offered while this computer's setting is on and the workspace has them. */
export function usePreviewsOffered(): boolean {
  const setting = useSyncExternalStore(subscribeSetting, readFilePreviews, readFilePreviews);
  const feature = useLive((s) => hasFeature(s.workspace, "file-previews"));
  return setting && feature;
}

/** True once the element has come within `margin` pixels of view (and from then on). */
export function useNearView(
  ref: RefObject<Element | null>,
  margin: number,
  watching: boolean,
): boolean {
  const [near, setNear] = useState(false);
  useEffect(() => {
    const el = ref.current;
    if (near || !watching || !el) return;
    if (typeof IntersectionObserver === "undefined") {
      setNear(true);
      return;
    }
    const observer = new IntersectionObserver(
      (entries) => {
        if (entries.some((e) => e.isIntersecting)) {
          observer.disconnect();
          setNear(true);
        }
      },
      { root: scrollRoot(el), rootMargin: `${margin}px 0px` },
    );
    observer.observe(el);
    return () => observer.disconnect();
  }, [ref, margin, watching, near]);
  return near;
}

export type Load<T> =
  { status: "idle" } | { status: "loading" } | { status: "ready"; value: T } | { status: "failed" };

/** Runs `load` for a key (none while null); a newer key discards older answers. */
export function useLoad<T>(
  key: string | null,
  load: (signal: AbortSignal) => Promise<T>,
): [Load<T>, (value: T) => void] {
  const [state, setState] = useState<{ key: string | null; load: Load<T> }>({
    key: null,
    load: { status: "idle" },
  });
  const latest = useRef(load);
  useEffect(() => {
    latest.current = load;
  });
  useEffect(() => {
    if (key === null) return;
    const controller = new AbortController();
    latest.current(controller.signal).then(
      (value) => {
        if (!controller.signal.aborted) setState({ key, load: { status: "ready", value } });
      },
      () => {
        if (!controller.signal.aborted) setState({ key, load: { status: "failed" } });
      },
    );
    return () => controller.abort();
  }, [key]);
  const replace = useCallback(
    (value: T) => setState((s) => ({ key: s.key, load: { status: "ready", value } })),
    [],
  );
  const current: Load<T> =
    key === null ? { status: "idle" } : state.key === key ? state.load : { status: "loading" };
  return [current, replace];
}

/** The server's preview of a file version, and its longer form fetched once on request. */
export function useServerPreview(
  client: FilesClient,
  fileId: string,
  version: number | null,
  active: boolean,
) {
  const key = active ? `${fileId}@${version ?? ""}` : null;
  const [load, replace] = useLoad<ServerPreview>(key, () => client.preview(fileId, { version }));
  const asked = useRef<string | null>(null);
  const [more, setMore] = useState<{ key: string; busy: boolean } | null>(null);
  const preview = load.status === "ready" ? load.value : null;
  const longer = useCallback(() => {
    if (!key || !preview?.truncated || asked.current === key) return;
    asked.current = key;
    setMore({ key, busy: true });
    client
      .preview(fileId, { version, more: true })
      .then(
        (value) => {
          if (asked.current === key) replace(value);
        },
        () => undefined,
      )
      .finally(() => setMore((m) => (m?.key === key ? { key, busy: false } : m)));
  }, [client, fileId, version, key, preview, replace]);
  return { load, longer, loadingMore: more?.key === key && more.busy };
}

/** The highlighter, loaded the first time `needed` is true; null until then. */
export function useHighlighter(needed: boolean): Highlight | null {
  const [highlight, setHighlight] = useState<Highlight | null>(null);
  useEffect(() => {
    if (!needed || highlight) return;
    let live = true;
    loadHighlighter().then(
      (h) => {
        if (live) setHighlight(() => h);
      },
      // Without it the text shows plain.
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [needed, highlight]);
  return highlight;
}

/** True while the element's content is taller than its box. */
export function useOverflow(ref: RefObject<HTMLElement | null>, watch: unknown): boolean {
  const [over, setOver] = useState(false);
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) {
      setOver(false);
      return;
    }
    const measure = () => setOver(el.scrollHeight > el.clientHeight + 1);
    measure();
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(measure);
    observer.observe(el);
    return () => observer.disconnect();
  }, [ref, watch]);
  return over;
}
