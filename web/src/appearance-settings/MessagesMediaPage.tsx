import { useEffect, useState } from "react";
import { Toggle } from "../ui";
import { saveAppearance, type Density, type LineSpacing } from "../lib/appearance";
import { FILE_PREVIEWS_KEY, readStored, writeStored } from "../lib/storageKeys";
import { sendBus } from "../shell/bus";
import { SPACING_LABELS } from "./catalogue";
import { Group, PageFrame, RadioRow } from "./parts";
import { useAppearance } from "./useAppearance";
import "./look.css";

const readPreviews = () => readStored(FILE_PREVIEWS_KEY) !== "off";

function setPreviews(on: boolean): void {
  writeStored(FILE_PREVIEWS_KEY, on ? "on" : "off");
  sendBus("pellmora:file-previews");
}

/** "Messages & media": density, line spacing, grouping and file previews. */
export function MessagesMediaPage() {
  const s = useAppearance();
  const [previews, setPreviewsShown] = useState(readPreviews);
  useEffect(() => {
    const reread = () => setPreviewsShown(readPreviews());
    window.addEventListener("pellmora:file-previews", reread);
    return () => window.removeEventListener("pellmora:file-previews", reread);
  }, []);
  const changed =
    s.density !== "comfortable" || s.lineSpacing !== "normal" || !s.grouping || !previews;
  return (
    <PageFrame
      title="Messages & media"
      lead="How conversations are laid out and what files show in them, on this computer."
      changed={changed}
      onReset={() => {
        saveAppearance({ density: "comfortable", lineSpacing: "normal", grouping: true });
        setPreviews(true);
      }}
    >
      <Group title="Layout" lead="How much fits on screen, and the room between lines.">
        <RadioRow<Density>
          label="Density"
          hint={
            s.density === "compact" ? "Less space, smaller photos" : "More space, larger photos"
          }
          options={[
            { id: "comfortable", label: "Comfortable" },
            { id: "compact", label: "Compact" },
          ]}
          value={s.density}
          onChange={(density) => saveAppearance({ density })}
        />
        <RadioRow<LineSpacing>
          label="Line spacing"
          hint="Messages and the composer"
          options={(Object.keys(SPACING_LABELS) as LineSpacing[]).map((id, i) => ({
            id,
            label: (
              <span className="pm-look__spacing" style={{ gap: 3 + i * 2 }}>
                <i />
                <i />
                {SPACING_LABELS[id]}
              </span>
            ),
          }))}
          value={s.lineSpacing}
          onChange={(lineSpacing) => saveAppearance({ lineSpacing })}
        />
      </Group>
      <Group title="Messages and files" lead="What each message shows.">
        <Toggle
          label="Group messages in a row"
          detail="Messages one person sends in a row share one name and photo."
          checked={s.grouping}
          onChange={(grouping) => saveAppearance({ grouping })}
        />
        <Toggle
          label="Show file previews"
          detail="Text, code, Markdown, HTML and PDF files show their start in the message."
          checked={previews}
          onChange={(on) => {
            setPreviews(on);
            setPreviewsShown(on);
          }}
        />
      </Group>
    </PageFrame>
  );
}
