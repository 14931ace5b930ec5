// A file's name over its size, or over its share of the upload while it is sent: the composer's
// chips and the recorded clip draw it alike, each in its own block's classes.
import { ProgressRing } from "../composer/attachments/ProgressRing";
import { progressText, type FileProgress } from "./progress";

export interface UploadShareProps {
  /** The class block: "pm-attachment" gives pm-attachment__text, __name, __meta. */
  block: string;
  name: string;
  /** What the second line says while nothing is being sent. */
  idle: string;
  share?: FileProgress | null;
}

/** The name and the second line, then the ring while sending. */
export function UploadText({ block, name, idle, share }: UploadShareProps) {
  return (
    <>
      <span className={`${block}__text`}>
        <span className={`${block}__name`} title={name}>
          {name}
        </span>
        <span className={`${block}__meta`}>{share ? progressText(share) : idle}</span>
      </span>
      {share && <ProgressRing progress={share} />}
    </>
  );
}

/** The thin bar along the bottom that fills with the share while sending. */
export function UploadBar({ block, share }: { block: string; share?: FileProgress | null }) {
  if (!share) return null;
  return (
    <span className={`${block}__bar`} aria-hidden="true">
      <span style={{ width: `${Math.round(share.share * 100)}%` }} />
    </span>
  );
}
