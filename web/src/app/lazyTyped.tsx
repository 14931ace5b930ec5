// A dialog loaded on first use that may be typed into at once. Until its chunk arrives a hidden
// field holds the focus and keeps what is typed (Escape closes); the dialog, once drawn, gets
// that text in the field it focused, so no key is lost to the page behind.
import { useEffect, useLayoutEffect, useState, type ComponentType } from "react";
import { createPortal } from "react-dom";
import { lazyView, type LazyView } from "./lazyView";

interface Typed {
  text: string;
  /** What had the focus before the stand-in took it: the dialog gives the focus back there. */
  before: Element | null;
}

type WithTyped<P> = P & { typed: Typed };

/** Adds `text` to the field that has the focus, as typing would (React sees an input event). */
export function typeInto(target: Element | null, text: string): void {
  if (!(target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement)) return;
  if (target.readOnly || target.disabled) return;
  const set = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(target), "value")?.set;
  set?.call(target, target.value + text);
  target.dispatchEvent(new Event("input", { bubbles: true }));
}

/** `lazyView` for a dialog that takes keys at once; Escape before it arrives calls `onClose`. */
export function lazyTyped<P extends object>(load: () => Promise<ComponentType<P>>): LazyView<P> {
  const View = lazyView<WithTyped<P>>(
    () =>
      load().then((Loaded) => {
        function Replayed({ typed, ...props }: WithTyped<P>) {
          const doc = typed.before?.ownerDocument ?? document;
          // The stand-in's field left with the focus: put it back where it was before the
          // dialog reads where to return it, unless the dialog has taken it already.
          useLayoutEffect(() => {
            const at = doc.activeElement;
            if ((at === null || at === doc.body) && typed.before instanceof HTMLElement)
              typed.before.focus({ preventScroll: true });
          }, [doc, typed]);
          useEffect(() => {
            const text = typed.text;
            typed.text = "";
            if (text) typeInto(doc.activeElement, text);
          }, [doc, typed]);
          return <Loaded {...(props as unknown as P)} />;
        }
        return Replayed;
      }),
    ({ typed, ...props }) =>
      createPortal(
        <input
          className="pm-visually-hidden"
          aria-label="Loading"
          aria-busy="true"
          autoFocus
          onChange={(event) => (typed.text = event.currentTarget.value)}
          onKeyDown={(event) =>
            event.key === "Escape" && (props as { onClose?: () => void }).onClose?.()
          }
        />,
        (typed.before?.ownerDocument ?? document).body,
      ),
  );
  function TypedView(props: P) {
    // Read while rendering, before the stand-in's field takes the focus.
    const [typed] = useState<Typed>(() => ({ text: "", before: document.activeElement }));
    return <View {...props} typed={typed} />;
  }
  return Object.assign(TypedView, { preload: View.preload });
}
