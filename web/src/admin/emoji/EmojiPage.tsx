// Settings › Workspace › Custom emoji: the workspace's own emoji, who added each, adding one,
// and deleting for owners or whoever added it.
import { useEffect, useState } from "react";
import { errorText } from "../../lib/api";
import { fetchCustomEmoji, type CustomEmoji } from "../../lib/api/customEmoji";
import { useWorkspace } from "../../lib/live";
import {
  AddEmojiDialog,
  customEmojiSnapshot,
  replaceCustomEmoji,
  useCustomEmoji,
} from "../../emoji";
import { useAction } from "../../agents/useAction";
import { ExampleFigure, ExampleRow, SectionHead, SettingsGroup } from "../../settings";
import { Banner, Button, ConfirmButton } from "../../ui";
import { Pending } from "../records/Pending";
import { dayPhrase } from "../records/words";
import "../records/records.css";
import { isolated } from "../../lib/bidi";

export const NO_STORAGE =
  "Custom emoji are kept in the workspace's file storage, which isn't set up. A workspace owner can turn it on under File storage.";

const SAMPLE: readonly [string, string][] = [
  ["🚢", "shipit"],
  ["✅", "lgtm"],
  ["🧪", "needs-tests"],
  ["🔥", "on-fire"],
  ["🫡", "on-it"],
  ["🎉", "launched"],
];

export function EmojiPage() {
  const ws = useWorkspace();
  const list = useCustomEmoji();
  const storage = !!ws.capabilities.files;
  const [loaded, setLoaded] = useState(false);
  const [failed, setFailed] = useState<string | null>(null);
  const [adding, setAdding] = useState(false);

  // The page reads the list anew rather than wait for the next poll.
  useEffect(() => {
    let live = true;
    fetchCustomEmoji(ws.api).then(
      (fresh) => {
        if (!live) return;
        replaceCustomEmoji(fresh);
        setLoaded(true);
      },
      (e: unknown) => {
        if (!live) return;
        setFailed(errorText(e));
        setLoaded(true);
      },
    );
    return () => {
      live = false;
    };
  }, [ws.api]);

  const add = (
    <Button icon="plus" size="sm" onClick={() => setAdding(true)}>
      Add emoji
    </Button>
  );

  return (
    <div className="rec-page" data-records-page="emoji">
      <SectionHead
        title="Custom emoji"
        sub="Everyone here can use them in messages, reactions and statuses as :name:."
        action={add}
      />
      {!storage && <Banner tone="info">{NO_STORAGE}</Banner>}
      <SettingsGroup>
        {(failed || !loaded) && list.length === 0 ? (
          <Pending error={failed} />
        ) : list.length > 0 ? (
          <ul className="rec-emoji" aria-label="Custom emoji">
            {list.map((emoji) => (
              <EmojiRow key={String(emoji.id ?? emoji.name)} emoji={emoji} />
            ))}
          </ul>
        ) : storage ? (
          <>
            <ExampleFigure caption="No custom emoji yet. This is what they look like">
              {SAMPLE.map(([glyph, name]) => (
                <ExampleRow
                  key={name}
                  tile={<span className="rec-emoji__glyph">{glyph}</span>}
                  title={`:${name}:`}
                />
              ))}
            </ExampleFigure>
            <p className="rec-muted">
              Add a picture and a :name:, and everyone here can use it in messages, reactions and
              statuses.
            </p>
            <div className="rec-actions">{add}</div>
          </>
        ) : null}
      </SettingsGroup>
      {adding && (
        <AddEmojiDialog api={ws.api} storageReady={storage} onClose={() => setAdding(false)} />
      )}
    </div>
  );
}

function EmojiRow({ emoji }: { emoji: CustomEmoji }) {
  const ws = useWorkspace();
  const action = useAction();
  const id = typeof emoji.id === "string" ? emoji.id : null;
  const by = typeof emoji.createdBy === "string" ? ws.member(emoji.createdBy) : undefined;
  const adder =
    by && !by.removedAt ? isolated`Added by ${by.displayName}` : "Added by someone who left";
  const day = dayPhrase(emoji.createdAt);
  const mayDelete = !!id && (ws.me?.role === "owner" || (!!ws.me && emoji.createdBy === ws.me.id));

  const remove = async () => {
    if (!id) return;
    const done = await action.run(
      "delete",
      () => ws.api.deleteCustomEmoji(id).then(() => true),
      `Deleted :${emoji.name}:`,
    );
    // The realtime update says the same; the list doesn't wait for it.
    if (done) replaceCustomEmoji(customEmojiSnapshot().filter((e) => e.id !== id));
  };

  return (
    <li className="rec-emoji__row" data-custom-emoji={emoji.name}>
      <img className="rec-emoji__picture" src={emoji.url} alt="" width={32} height={32} />
      <span className="rec-emoji__text">
        <strong>:{emoji.name}:</strong>
        <span className="rec-muted">{day ? `${adder} · ${day}` : adder}</span>
      </span>
      {mayDelete && (
        <ConfirmButton
          icon="trash-2"
          confirmLabel={`Delete :${emoji.name}:`}
          disabled={action.busy === "delete"}
          onConfirm={() => void remove()}
        >
          Delete
        </ConfirmButton>
      )}
    </li>
  );
}
