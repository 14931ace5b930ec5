import { useEffect, useState } from "react";
import { desktop, type NativeWrappers } from "../desktop";
import { Button, Field, TextInput } from "../ui";
import { plainHost } from "./thisComputer";

export interface AgentFolderFieldProps {
  value: string;
  onChange(folder: string): void;
  /** The host name the chosen computer reported; the picker is offered only when it is this one. */
  computerHost: string | null;
  /** "Folder" unless given. */
  label?: string;
  placeholder?: string;
  /** Native wrappers; tests hand in their own. */
  wrappers?: Pick<NativeWrappers, "inShell" | "hostName" | "chooseFolder">;
}

/** Whether two reported host names are the same machine. */
export function sameHost(a: string | null, b: string | null): boolean {
  return !!a && !!b && plainHost(a) === plainHost(b);
}

/** The agent's working folder, with a native picker when the agent runs on this computer. */
export function AgentFolderField({
  value,
  onChange,
  computerHost,
  label = "Folder",
  placeholder,
  wrappers = desktop,
}: AgentFolderFieldProps) {
  const [here, setHere] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    if (wrappers.inShell) void wrappers.hostName().then((h) => live && setHere(h));
    return () => {
      live = false;
    };
  }, [wrappers]);

  const choose = async () => {
    const chosen = await wrappers.chooseFolder(value);
    if (chosen !== null) onChange(chosen);
  };
  return (
    <Field label={label}>
      <div className="pm-computers-folder">
        <TextInput
          mono
          placeholder={placeholder}
          value={value}
          onChange={(e) => onChange(e.target.value)}
        />
        {wrappers.inShell && sameHost(computerHost, here) && (
          <Button variant="secondary" onClick={() => void choose()}>
            Choose…
          </Button>
        )}
      </div>
    </Field>
  );
}
