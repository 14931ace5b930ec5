export function Spinner({ size = 12, className }: { size?: number; className?: string }) {
  return (
    <span
      className={`pm-spinner${className ? ` ${className}` : ""}`}
      role="img"
      aria-label="Working"
      style={{ width: size, height: size }}
    />
  );
}
