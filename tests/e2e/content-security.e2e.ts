import { afterEach, expect, it } from 'vitest';
import { App } from './app';

let app: App | undefined;
afterEach(async () => app?.stop());

// A closed port on the loopback: even if the policy failed, nothing would
// leave the machine.
const REMOTE = 'http://127.0.0.1:9';

it('refuses a fetch and an image from another address, and eval, by policy', async () => {
  app = await App.start();
  await app.ready();
  const outcome = await app.driver.executeAsyncScript(
    `const [remote, done] = arguments;
    const fetched = fetch(remote + '/data').then(() => 'answered', () => 'refused');
    const image = new Promise((resolve) => {
      const img = new Image();
      img.onload = () => resolve('loaded');
      img.onerror = () => resolve('refused');
      img.src = remote + '/pixel.png';
      document.body.append(img);
    });
    let evaluated;
    try { evaluated = eval('"ran"'); } catch (e) { evaluated = e.name; }
    Promise.all([fetched, image]).then((results) => done([...results, evaluated]));`,
    REMOTE,
  );
  expect(outcome).toEqual(['refused', 'refused', 'EvalError']);
  // The policy's reports are events of their own, which may come after the refusals.
  await expect
    .poll(() => app!.policyViolations())
    .toEqual(expect.arrayContaining([`connect-src ${REMOTE}/data`, `img-src ${REMOTE}/pixel.png`]));
  // Expected here, so not the session's failure.
  await app.driver.executeScript('window.tallybookPolicyViolations.splice(0)');
});
