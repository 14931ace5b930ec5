// The warning before something from a private place is made public, with its required tick.
import "./links.css";

export interface PrivateConfirmProps {
  /** "file" or "thread". */
  what: string;
  /** Where it's from: "#design, a private room", "DM with Ana, Bo". */
  place: string;
  checked: boolean;
  onChange: (checked: boolean) => void;
}

export function PrivateConfirm({ what, place, checked, onChange }: PrivateConfirmProps) {
  return (
    <div className="pm-link-private" role="group" aria-label="Private place">
      <div className="pm-link-private__title">
        This {what} is from {place}
      </div>
      <p className="pm-link-private__text">
        Only the people there can see it now. A public link lets anyone who gets the link see it,
        without signing in.
      </p>
      <label className="pm-link-private__check">
        <input type="checkbox" checked={checked} onChange={(e) => onChange(e.target.checked)} />I
        understand: make it public anyway.
      </label>
    </div>
  );
}
