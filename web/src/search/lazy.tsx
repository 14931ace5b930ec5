// The search dialog as a chunk of its own, fetched in idle time or on first use. Until it
// arrives, a field in the dialog's place takes what is typed, so a quick Ctrl+K and question
// loses no key: the dialog starts from what was typed.
import { useLayoutEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { lazyView } from "../app/lazyView";
import type { SearchDialogProps } from "./SearchDialog";

type Props = SearchDialogProps & { typed: { current: string | null } };

const Dialog = lazyView<Props>(
  () =>
    import("./SearchDialog").then(({ SearchDialog: View }) => {
      function TypedSearchDialog({ typed, initialQuery, ...props }: Props) {
        const [start, setStart] = useState(() => typed.current ?? initialQuery);
        // The dialog can be drawn in slices while the stand-in field still takes keys; a key
        // that came after this render read the field starts the dialog again with it, before
        // anything is painted.
        useLayoutEffect(() => {
          if (typed.current !== null && typed.current !== start) setStart(typed.current);
        }, [typed, start]);
        return <View key={start} {...props} initialQuery={start} />;
      }
      return TypedSearchDialog;
    }),
  ({ typed, initialQuery = "", onClose }) =>
    createPortal(
      <div className="pm-search-scrim">
        <div className="pm-search" role="dialog" aria-modal="true" aria-busy="true">
          <div className="pm-search__field">
            <input
              className="pm-search__input"
              aria-label="Search"
              placeholder="Search messages, rooms, people and agents"
              spellCheck={false}
              autoFocus
              defaultValue={typed.current ?? initialQuery}
              onChange={(event) => (typed.current = event.currentTarget.value)}
              onKeyDown={(event) => event.key === "Escape" && onClose()}
            />
          </div>
        </div>
      </div>,
      document.body,
    ),
);

export function SearchDialog(props: SearchDialogProps) {
  const typed = useRef<string | null>(null);
  return <Dialog {...props} typed={typed} />;
}
SearchDialog.preload = Dialog.preload;
