import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
  type ReactNode,
} from "react";
import { Icon } from "./icons/Icon";
import type { IconName } from "./icons/names";

export const TOAST_MS = 4000;

export interface ToastOptions {
  tone?: "ok" | "danger";
  /** The label of an action button. */
  action?: string;
  onAction?: () => void;
  icon?: IconName;
  /** How long it stays, in ms: an action that times out with it stays as long. */
  duration?: number;
}

interface ToastState extends ToastOptions {
  id: number;
  message: ReactNode;
}

interface ToastLayer {
  current: ToastState | null;
  show: (message: ReactNode, options?: ToastOptions) => void;
  dismiss: () => void;
}

const ToastContext = createContext<ToastLayer | null>(null);

/** Holds the one toast of the page; a new toast replaces the old and restarts the timer. */
export function ToastProvider({
  children,
  region = true,
}: {
  children: ReactNode;
  /** Renders the region here; off when the page places ToastRegion itself. */
  region?: boolean;
}) {
  const [current, setCurrent] = useState<ToastState | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const nextId = useRef(1);
  // Set once the provider unmounted; children's first effects run before its own.
  const gone = useRef(false);

  const dismiss = useCallback(() => {
    if (timer.current) clearTimeout(timer.current);
    timer.current = null;
    setCurrent(null);
  }, []);

  const show = useCallback((message: ReactNode, options: ToastOptions = {}) => {
    if (timer.current) clearTimeout(timer.current);
    // Work that ends after the provider left must not leave a timer behind it.
    if (gone.current) return;
    setCurrent({ ...options, message, id: nextId.current++ });
    timer.current = setTimeout(() => {
      timer.current = null;
      setCurrent(null);
    }, options.duration ?? TOAST_MS);
  }, []);

  useEffect(() => {
    gone.current = false;
    return () => {
      gone.current = true;
      if (timer.current) clearTimeout(timer.current);
      timer.current = null;
    };
  }, []);

  const layer = useMemo(() => ({ current, show, dismiss }), [current, show, dismiss]);
  return (
    <ToastContext.Provider value={layer}>
      {children}
      {region && <ToastRegion />}
    </ToastContext.Provider>
  );
}

function useToastLayer(): ToastLayer {
  const layer = useContext(ToastContext);
  if (!layer) throw new Error("useToast outside ToastProvider");
  return layer;
}

/** Shows a toast: `toast("Saved.")`, `toast("Couldn't save.", { tone: "danger" })`. */
export function useToast(): ToastLayer["show"] {
  return useToastLayer().show;
}

/** Where the current toast is drawn: centred near the bottom of its container. */
export function ToastRegion() {
  const { current, dismiss } = useToastLayer();
  return (
    <div className="pm-toast-region">
      {current && (
        <div
          key={current.id}
          className={`pm-toast pm-toast--${current.tone ?? "ok"}`}
          role={current.tone === "danger" ? "alert" : "status"}
        >
          <Icon
            name={current.icon ?? (current.tone === "danger" ? "circle-alert" : "check")}
            size={16}
          />
          <span className="pm-toast__message">{current.message}</span>
          {current.action && (
            <button
              type="button"
              className="pm-toast__action"
              onClick={() => {
                current.onAction?.();
                dismiss();
              }}
            >
              {current.action}
            </button>
          )}
        </div>
      )}
    </div>
  );
}
