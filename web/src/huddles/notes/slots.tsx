// What the notes add to the huddle window and the huddle cards: the toggle in the controls,
// the status line, the side pane, the dialog of an ended huddle, and the notice on the
// sharer's own screen.
import { useEffect, useState, useSyncExternalStore } from "react";
import { useLive, useLiveWorkspace } from "../../lib/live";
import { firstName } from "../../lib/live/lookups";
import { Button, Icon, IconButton, Modal } from "../../ui";
import { useHuddles, useHuddlesMaybe } from "../provider";
import type { Huddle, HuddleNotes } from "../types";
import { useWindowPane } from "../window/HuddleWindow";
import type { ScreenConsent } from "./consent";
import { NotesView } from "./NotesView";
import {
  SCREEN_KEPT_OUT,
  SCREEN_NOTICE,
  linesPhrase,
  paneSubtitle,
  statusText,
  toggleLabel,
  type Taker,
} from "./texts";
import "./notes.css";

function useTaker(notes: HuddleNotes | null): Taker {
  const viewerId = useLiveWorkspace().viewer.memberId;
  const by = notes?.by;
  const name = useLive((s) => (by ? s.members.get(by)?.displayName : undefined), Object.is, by);
  if (!notes?.by) return { kind: "unknown" };
  if (notes.by === viewerId) return { kind: "you" };
  return name ? { kind: "named", first: firstName(name) } : { kind: "unknown" };
}

export function NotesToggle() {
  const h = useHuddles();
  const pane = useWindowPane();
  if (!h.notesAvailable) return null;
  const status = h.notes?.status ?? "off";
  const open = pane?.pane === "notes";
  const label = toggleLabel(status, open);
  const onClick = async () => {
    if (status === "off") {
      if (await h.notesOn()) pane?.setPane("notes");
      return;
    }
    pane?.setPane(open ? null : "notes");
  };
  return (
    <button
      type="button"
      className={`hw-ctl${status !== "off" && open ? " hw-ctl--on" : ""}`}
      aria-label={label}
      title={label}
      aria-pressed={status !== "off" && open}
      disabled={!h.current}
      onClick={() => void onClick()}
    >
      <Icon name="file-text" size={16} />
    </button>
  );
}

export function NotesStatus() {
  const h = useHuddles();
  const pane = useWindowPane();
  const taker = useTaker(h.notes);
  const status = h.notes?.status ?? "off";
  const text = statusText(status, taker);
  if (!text) return null;
  const paused = status === "paused";
  return (
    <p className="hw-notice hn-status" role="status">
      {text}
      {h.notesAvailable && !paused && pane?.pane !== "notes" && (
        <button type="button" className="hw-notice__btn" onClick={() => pane?.setPane("notes")}>
          Open
        </button>
      )}
      {paused && h.notesAvailable && (
        <button type="button" className="hw-notice__btn" onClick={() => void h.notesOn()}>
          Resume here
        </button>
      )}
      <button type="button" className="hw-notice__btn" onClick={() => void h.notesOff()}>
        Turn off
      </button>
    </p>
  );
}

export function NotesPane() {
  const h = useHuddles();
  const pane = useWindowPane();
  const taker = useTaker(h.notes);
  if (!h.current) return null;
  return (
    <aside className="hn-pane" aria-label="The huddle's notes">
      <header className="hn-pane__head">
        <div>
          <h2 className="hn-pane__title">Notes</h2>
          <p className="hn-pane__sub">{paneSubtitle(h.notes, taker)}</p>
        </div>
        <IconButton
          icon="x"
          size="sm"
          label="Close the notes"
          onClick={() => pane?.setPane(null)}
        />
      </header>
      <NotesView api={h.api} huddleId={h.current.id} version={h.notes?.version} live />
    </aside>
  );
}

export function EndedNotesButton({ huddle }: { huddle: Huddle }) {
  const api = useHuddlesMaybe()?.api;
  const [open, setOpen] = useState(false);
  if (!api) return null;
  const lines = huddle.notes?.lines ?? 0;
  return (
    <>
      <Button size="sm" variant="secondary" icon="file-text" onClick={() => setOpen(true)}>
        Notes
      </Button>
      {open && (
        <Modal
          width={640}
          label="The huddle's notes"
          onClose={() => setOpen(false)}
          header={
            <div>
              <h2 className="hn-dialog__title">The huddle's notes</h2>
              <p className="hn-dialog__sub">{linesPhrase(lines)}</p>
            </div>
          }
        >
          <div className="hn-dialog">
            <NotesView
              api={api}
              huddleId={huddle.id}
              version={huddle.notes?.version}
              live={false}
            />
          </div>
        </Modal>
      )}
    </>
  );
}

/**
 * On the sharer's own screen tile while notes are on: says that pictures of the screen go
 * into the notes and lets them keep it out. No picture is taken before this has shown.
 */
export function OwnScreenNotice({ consent }: { consent: ScreenConsent }) {
  const h = useHuddles();
  useSyncExternalStore(consent.subscribe, consent.snapshot, consent.snapshot);
  const sid = h.view?.videos.find((v) => v.local && v.source === "screen")?.sid ?? null;
  const shown = !!sid && h.notes?.status === "on";
  useEffect(() => {
    if (shown && sid) consent.shown(sid);
  }, [consent, shown, sid]);
  if (!shown || !sid) return null;
  const out = consent.isOut(sid);
  return (
    <p className="hn-screen" role="status">
      {out ? SCREEN_KEPT_OUT : SCREEN_NOTICE}
      <button type="button" className="hn-screen__btn" onClick={() => consent.setOut(sid, !out)}>
        {out ? "Add my screen" : "Keep my screen out"}
      </button>
    </p>
  );
}
