// The slash menu, hint line and outcome panel, hosted above the box. It follows the text
// through the store, and lends the composer its key handler and submit through a handle.
import { useImperativeHandle, type Ref } from "react";
import { useSlashCommands } from "../commands/ui";
import type { ComposerActions, SlashSetup } from "../commands/types";
import { useComposerText, type TextStore } from "./textStore";

export interface SlashHandle {
  onKeyDown(event: KeyboardEvent): boolean;
  submit(): Promise<boolean>;
}

export interface SlashHostProps {
  store: TextStore;
  setup: SlashSetup;
  actions: ComposerActions;
  replaceText(markdown: string): void;
  putText(text: string): void;
  clear(): void;
  sendText(markdown: string): void;
  handle: Ref<SlashHandle>;
}

/** The slash menu, hint line and outcome panel above the box. */
export function SlashHost({
  store,
  setup,
  actions,
  replaceText,
  putText,
  clear,
  sendText,
  handle,
}: SlashHostProps) {
  const { markdown, plain } = useComposerText(store);
  const slash = useSlashCommands({
    setup,
    actions,
    markdown,
    plain,
    replaceText,
    putText,
    clear,
    sendText,
  });
  useImperativeHandle(handle, () => ({ onKeyDown: slash.onKeyDown, submit: slash.submit }), [
    slash,
  ]);
  if (!slash.panel && !slash.menu && !slash.hint) return null;
  return (
    <div className="pm-composer__slash">
      {slash.panel}
      {slash.menu}
      {slash.hint}
    </div>
  );
}
